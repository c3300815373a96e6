// The host contract suite against the fake host; the shell's window tests run
// the same cases against the real shell.
import { describe, it } from "vitest";
import { fakeResponse, FakeShell } from "./fake_host";
import { HOST_CONTRACT } from "./host_contract";

describe("the fake host keeps the host contract", () => {
  it.each(HOST_CONTRACT.map((c) => [c.name, c] as const))("%s", async (_, contractCase) => {
    const shell = new FakeShell();
    shell.http = (url) => (url === "http://127.0.0.1:9/ping" ? fakeResponse(200, "pong") : fakeResponse(404, ""));
    await contractCase.run(shell.page("main"), { pingUrl: "http://127.0.0.1:9/ping" });
  });
});
