"""The example configurations stay valid against the provider's schema."""

import pathlib

import pytest

import harness

EXAMPLES = sorted(p.parent for p in (harness.REPO_ROOT / "examples").glob("*/main.tf"))


@pytest.mark.parametrize("example", EXAMPLES, ids=[p.name for p in EXAMPLES])
def test_example_validates(workspace, example):
    for tf in pathlib.Path(example).glob("*.tf"):
        workspace.write(tf.read_text(), name=tf.name)
    result = workspace.validate()
    assert result.returncode == 0, str(result)
