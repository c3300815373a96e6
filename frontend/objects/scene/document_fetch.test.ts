import { describe, expect, it, vi } from "vitest";
import { createElementContext } from "../../document/elements/element_context";
import { PositionedElement } from "../../document/elements/positioned_element";
import { planRegistry } from "../../document/plan/testing/plan_fixtures";
import { fetchDocument, isPageRelativePath } from "./document_fetch";

const LIBRARY = '<?xml version="1.0" encoding="UTF-8"?>\n<ObjectRepository><RepObject name="shed" scale="87"><Group name="g" pos="10,0,20"/></RepObject></ObjectRepository>';

/** A site answering each path with its text, anything else with 404. */
function site(files: Record<string, string>) {
  return vi.fn(async (path: string) => (path in files ? new Response(files[path]!) : new Response("gone", { status: 404, statusText: "Not Found" })));
}

describe("fetchDocument", () => {
  it("builds the document's elements with the caller's context, read in the form the document uses", async () => {
    const context = createElementContext({ scale: 87 });
    const root = await fetchDocument("objects/x.qzf", context, site({ "objects/x.qzf": LIBRARY }), planRegistry());
    expect(root.type).toBe("ObjectRepository");
    const repObject = root.children![0]!;
    expect(repObject.type).toBe("RepObject");
    const group = repObject.children![0]!;
    expect(group.context).toBe(context);
    // The legacy form writes "x,z,y".
    expect(group instanceof PositionedElement && [group.pose.position.x, group.pose.position.y, group.pose.position.z]).toEqual([10, 20, 0]);
  });

  it.each([
    ["a missing file", {}, "objects/x.qzf not available: 404 Not Found"],
    ["a text that is no document", { "objects/x.qzf": "hello" }, "objects/x.qzf is not an QZF document"],
    ["a document with a syntax error", { "objects/x.qzf": "<ObjectRepository><RepObject" }, "objects/x.qzf is not an QZF document"],
    ["an empty body", { "objects/x.qzf": "" }, "objects/x.qzf is not an QZF document"],
  ])("fails on %s with a text naming the path", async (_case, files: Record<string, string>, message) => {
    await expect(fetchDocument("objects/x.qzf", undefined, site(files), planRegistry())).rejects.toThrow(message);
  });

  it("takes paths of the page's own site only, and asks nothing for others", async () => {
    const get = site({});
    for (const path of ["https://elsewhere.example/x.qzf", "//elsewhere.example/x.qzf", "javascript:alert(1)", "data:text/xml,<a/>", "\\\\host\\x.qzf", " objects/x.qzf", ""]) {
      expect(isPageRelativePath(path), path).toBe(false);
      await expect(fetchDocument(path, undefined, get, planRegistry())).rejects.toThrow("is not a path of this page");
    }
    expect(get).not.toHaveBeenCalled();
    for (const path of ["objects/x.qzf", "/objects/x.qzf", "../examples/a.qzf"]) expect(isPageRelativePath(path), path).toBe(true);
  });
});
