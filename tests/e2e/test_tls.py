"""Calls over HTTPS and through failures, with the real host against
qel-sim --tls: the simulator's certificate trusted through SSL_CERT_FILE
(besides the system's store), a clear certificate error without it, a GET
that meets two 503s carried through, a POST that meets one sent once, and
a path parameter of ".." refused before anything is sent."""

import harness

ORG = harness.ORG_ID
TOKEN_PATH = "/dalo/gateway/am/api/auth/api-tokens/authorize"
# qel-sim serving HTTPS with a certificate of its own.
sim = harness.sim_fixture(tls=True)


ORG_READ = (harness.hcl_block('data "qel_org" "this"', {})
            + 'output "name" {\n  value = data.qel_org.this.display_name\n}\n')


def trusting(sim):
    return {"SSL_CERT_FILE": str(sim.cert)}


def org_reads(requests):
    return [r for r in requests if r["method"] == "GET" and r["path"] == f"/qel/api/orgs/{ORG}"]


def test_the_simulators_certificate_trusted_through_ssl_cert_file(workspace, sim):
    workspace.write_config(sim.provider_block(), ORG_READ)
    result = workspace.apply(env=trusting(sim))
    assert result.returncode == 0, str(result)
    assert 'name = "' in result.stdout, str(result)


def test_without_it_the_certificate_is_refused_clearly(workspace, sim):
    workspace.write_config(sim.provider_block(), ORG_READ)
    mark = len(sim.requests())
    result = workspace.apply()
    assert result.returncode != 0, str(result)
    # The token exchange is the first call; its transport error is shown.
    assert "Error: Error creating connector : POST" in result.output, str(result)
    assert "SSL certificate problem" in result.output, str(result)
    assert sim.requests()[mark:] == [], sim.requests()[mark:]


def test_a_read_behind_two_503s_succeeds(workspace, sim, faults):
    faults(harness.request_fault("GET", f"/qel/api/orgs/{ORG}", 503, 2))
    workspace.write_config(sim.provider_block(), ORG_READ)
    mark = len(sim.requests())
    result = workspace.apply(env=trusting(sim))
    assert result.returncode == 0, str(result)
    reads = org_reads(sim.requests()[mark:])
    assert [r["status"] for r in reads] == [503, 503, 200], reads


def test_a_post_behind_a_503_is_sent_once(workspace, sim, faults):
    faults(harness.request_fault("POST", TOKEN_PATH, 503, 1))
    workspace.write_config(sim.provider_block(), ORG_READ)
    mark = len(sim.requests())
    result = workspace.apply(env=trusting(sim))
    assert result.returncode != 0, str(result)
    assert "status code 503 trying to get dalo auth token" in result.output, str(result)
    exchanges = [r for r in sim.requests()[mark:] if r["path"] == TOKEN_PATH]
    assert [r["status"] for r in exchanges] == [503], exchanges


def test_a_dotted_path_parameter_is_refused_before_sending(workspace, sim):
    workspace.write_config(sim.provider_block(org_id=".."), ORG_READ)
    mark = len(sim.requests())
    result = workspace.apply(env=trusting(sim))
    assert result.returncode != 0, str(result)
    assert "Path parameter 'org' cannot be '..': it would change the path of the request" in result.output, \
        str(result)
    # The token exchange went out; nothing reached the service's API.
    assert [r["path"] for r in sim.requests()[mark:]] == [TOKEN_PATH], sim.requests()[mark:]
