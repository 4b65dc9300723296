"""The example configurations stay valid against the provider's schema: the
complete ones under examples/*/, and the snippets under examples/resources/
and examples/data-sources/ that the generated pages show, each on its own
as a reader would paste it (with only the provider requirement added)."""

import pathlib

import pytest

import harness

EXAMPLES_DIR = harness.REPO_ROOT / "examples"
CONFIGURATIONS = sorted(p.parent for p in EXAMPLES_DIR.glob("*/main.tf"))
SNIPPETS = sorted([*EXAMPLES_DIR.glob("resources/*/*.tf"), *EXAMPLES_DIR.glob("data-sources/*/*.tf")])


@pytest.mark.parametrize("example", CONFIGURATIONS, ids=[p.name for p in CONFIGURATIONS])
def test_example_validates(workspace, example):
    for tf in pathlib.Path(example).glob("*.tf"):
        workspace.write(tf.read_text(), name=tf.name)
    result = workspace.validate()
    assert result.returncode == 0, str(result)


@pytest.mark.parametrize("snippet", SNIPPETS, ids=[f"{p.parent.parent.name}/{p.parent.name}" for p in SNIPPETS])
def test_page_snippet_validates_alone(workspace, snippet):
    workspace.write(harness.REQUIRED_PROVIDERS, name="versions.tf")
    workspace.write(snippet.read_text(), name="main.tf")
    result = workspace.validate()
    assert result.returncode == 0, str(result)


def configuration_blocks(page):
    """The HCL code blocks of a page that are whole configurations (they
    require the provider), as a reader copies them."""
    text = page.read_text()
    blocks = []
    for lang in ("terraform", "hcl"):
        fence = f"```{lang}\n"
        at = text.find(fence)
        while at != -1:
            end = text.index("```", at + len(fence))
            code = text[at + len(fence):end]
            if "required_providers" in code:
                blocks.append(code)
            at = text.find(fence, end + 3)
    return blocks


PAGES = [harness.REPO_ROOT / "README.md", harness.REPO_ROOT / "docs" / "index.md"]
PAGE_BLOCKS = [(page, i, code) for page in PAGES for i, code in enumerate(configuration_blocks(page))]


@pytest.mark.parametrize("page,index,code", PAGE_BLOCKS,
                         ids=[f"{p.relative_to(harness.REPO_ROOT)}#{i}" for p, i, _ in PAGE_BLOCKS])
def test_documented_configuration_runs_as_pasted(workspace, page, index, code):
    workspace.write(code, name="main.tf")
    result = workspace.validate()
    assert result.returncode == 0, f"{page.name} block {index}:\n{result}"
