import { afterEach, describe, expect, it, vi } from "vitest";
import { TextureElement } from "../../document/elements/texture_element";
import { PlanModel } from "../../document/plan/plan_model";
import { PlanDocument, encodePlanDocument, readPlanDocument } from "../../document/plan/plan_document";
import { decodeUtf8 } from "../../document/syntax/encodings";
import * as notices from "../../platform/notices";
import { planRegistry } from "../../document/plan/testing/plan_fixtures";
import { readDocumentText } from "../../document/syntax/layout_reader";
import { TextureStore } from "../../render/textures/texture_store";
import { fakeTextureHost } from "../../render/textures/testing_host";
import { copiedTextureLibrary, MAX_RECORD_URL_LENGTH, planTextureHooks, registerPastedTextures, registerTextureRecords, usedTextureNames } from "./texture_library";

const PNG = "data:image/png;base64,iVBORw0KGgo=";
const JPEG = "data:image/jpeg;base64,/9j/4AAQ";

function record(name: string, dataUrl: string): TextureElement {
  const texture = new TextureElement();
  texture.name = name;
  texture.dataUrl = dataUrl;
  return texture;
}

function store(host = fakeTextureHost()): TextureStore {
  const textures = new TextureStore({ host, warn: () => {} });
  textures.setCatalogue(["brick.png"]);
  return textures;
}

afterEach(() => vi.restoreAllMocks());

describe("the texture library", () => {
  it.each([
    ["a PNG data URL", PNG, true],
    ["a JPEG data URL", JPEG, true],
    ["a WebP data URL", "data:image/webp;base64,UklG", false],
    ["a network address", "https://example.com/bark.png", false],
    ["an HTML data URL", "data:text/html,<script>", false],
    ["a PNG longer than the bound", PNG + "A".repeat(MAX_RECORD_URL_LENGTH), false],
  ])("registers a record holding %s only when it is a PNG or JPEG of bounded length", (_, url, taken) => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    const textures = store();
    expect(registerTextureRecords(textures, [record("bark", url)])).toEqual(taken ? ["bark"] : []);
    expect(textures.srcOf("bark")).toBe(taken ? url : undefined);
    expect(console.warn).toHaveBeenCalledTimes(taken ? 0 : 1);
  });

  it("replaces a user texture whose picture differs, keeps one with the same picture, never a built-in one", () => {
    const textures = store();
    textures.loadUrl("bark", JPEG);
    const kept = textures.entry("bark");
    textures.loadUrl("moss", PNG);
    expect(registerTextureRecords(textures, [record("bark", PNG), record("moss", PNG), record("brick.png", PNG), record("", PNG)])).toEqual(["bark"]);
    expect([textures.srcOf("bark"), textures.entry("bark") === kept, textures.srcOf("moss")]).toEqual([PNG, false, PNG]);
    expect(textures.srcOf("brick.png")).toBeUndefined();
    textures.ensure("brick.png");
    registerTextureRecords(textures, [record("brick.png", PNG)]);
    expect(textures.srcOf("brick.png")).toBe("tex/brick.png");
  });

  it("a plan read registers the texture records of its library container and at top level", () => {
    vi.spyOn(console, "log").mockImplementation(() => {});
    const textures = store();
    const plan = new PlanDocument(new PlanModel(), { registry: planRegistry(), textures: planTextureHooks(textures) });
    const text = `<?xml version="1.0" encoding="UTF-8"?>
<Plan version="5"><Lib id="Lib"><Texture id="bark" name="bark" width="2" height="2" dataUrl="${PNG}"/></Lib><Texture id="moss" name="moss" dataUrl="${JPEG}"/></Plan>`;
    readPlanDocument(readDocumentText(text)!, plan);
    expect([textures.srcOf("bark"), textures.srcOf("moss")]).toEqual([PNG, JPEG]);
  });
});

/** A triangle painted with the texture. */
function tri(id: string, texture: string): string {
  return `<Tri id="${id}" a="0,0,0" b="1,0,0" c="0,1,0" tex="${texture}" auv="0,0" buv="1,0" cuv="0,1"/>`;
}

function planText(body: string): string {
  return `<?xml version="1.0" encoding="UTF-8"?>\n<Plan version="5">${body}</Plan>`;
}

/** The `Texture` records of a saved plan's text: name, size and picture, in document order. */
function savedRecords(text: string): string[] {
  return [...text.matchAll(/<Texture [^>]*>/g)].map((match) => match[0].replace(/ id="[^"]*"/, ""));
}

describe("the texture records of a saved plan", () => {
  let host = fakeTextureHost();
  let textures: TextureStore;
  let plan: PlanDocument;

  function open(text: string, sizes: Record<string, [number, number]> = {}): void {
    plan = new PlanDocument(new PlanModel(), { registry: planRegistry(), textures: planTextureHooks(textures) });
    readPlanDocument(readDocumentText(text)!, plan);
    for (const request of [...host.requests]) host.settle(request.src, sizes[request.src] ?? [2, 2]);
  }

  const save = () => decodeUtf8(encodePlanDocument(plan));

  function setUp(): void {
    vi.spyOn(console, "log").mockImplementation(() => {});
    host = fakeTextureHost();
    textures = store(host);
  }

  it("keeps the records of the used user textures, at top level and in Lib, through save and reopen", () => {
    setUp();
    open(planText(`<Lib id="Lib"><Texture id="bark" name="bark" width="2" height="2" dataUrl="${PNG}"/></Lib><Texture id="moss" name="moss" width="2" height="2" dataUrl="${JPEG}"/>${tri("t1", "bark")}${tri("t2", "moss")}`));
    const first = save();
    expect(savedRecords(first)).toEqual([`<Texture name="bark" width="2" height="2" dataUrl="${PNG}"/>`, `<Texture name="moss" width="2" height="2" dataUrl="${JPEG}"/>`]);
    expect(plan.model.isModified()).toBe(false);
    setUp();
    open(first);
    expect(savedRecords(save())).toEqual(savedRecords(first));
    expect([textures.srcOf("bark"), textures.srcOf("moss")]).toEqual([PNG, JPEG]);
  });

  it("writes a record for a used user texture without one and drops unused, duplicate, stale and built-in records", () => {
    setUp();
    const text = planText(
      `<Lib id="Lib"><Texture id="a" name="old" dataUrl="${PNG}"/><Texture id="b" name="bark" width="2" height="2" dataUrl="${PNG}"/><Texture id="c" name="bark" width="4" height="8" dataUrl="${JPEG}"/><Texture id="f" name="bark" width="4" height="8" dataUrl="${JPEG}"/><Texture id="d" name="brick.png" dataUrl="${PNG}"/></Lib>` +
        `${tri("t1", "bark")}${tri("t2", "brick.png")}${tri("t3", "leaf")}${tri("t4", "resized")}<Texture id="e" name="resized" width="2" height="2" dataUrl="${JPEG}"/>`,
    );
    open(text, { [JPEG]: [4, 8] });
    textures.loadUrl("leaf", PNG);
    host.settle(PNG, [3, 3]);
    textures.setTextureFromBytes("unused", new Uint8Array([1]));
    host.settle("blob:test/1", [1, 1]);
    expect(savedRecords(save())).toEqual([
      `<Texture name="bark" width="4" height="8" dataUrl="${JPEG}"/>`,
      `<Texture name="leaf" width="3" height="3" dataUrl="${PNG}"/>`,
      `<Texture name="resized" width="4" height="8" dataUrl="${JPEG}"/>`,
    ]);
    expect(plan.model.canUndo()).toBe(false);
  });

  it("draws a picture without a data URL; one that cannot be drawn keeps its earlier record or is reported, never written empty", () => {
    setUp();
    const notify = vi.spyOn(notices, "notify").mockImplementation(() => {});
    open(planText(`<Texture id="k" name="kept" width="2" height="2" dataUrl="${PNG}"/>${tri("t1", "kept")}${tri("t2", "drawn")}${tri("t3", "lost")}`));
    textures.setTextureFromBytes("drawn", new Uint8Array([1]));
    host.settle("blob:test/1", [5, 6]);
    textures.setTextureFromBytes("kept", new Uint8Array([2]));
    host.settle("blob:test/2", [7, 7]);
    textures.setTextureFromBytes("lost", new Uint8Array([3]));
    host.settle("blob:test/3", [1, 1]);
    vi.spyOn(textures, "drawnDataUrl").mockImplementation((id) => (id === "drawn" ? "data:image/png;base64,5x6" : "data:,"));
    const text = save();
    expect(savedRecords(text)).toEqual([`<Texture name="kept" width="2" height="2" dataUrl="${PNG}"/>`, `<Texture name="drawn" width="5" height="6" dataUrl="data:image/png;base64,5x6"/>`]);
    expect(text).not.toContain('dataUrl=""');
    expect(notify).toHaveBeenCalledTimes(1);
    expect(notify.mock.calls[0]![2]).toEqual({ key: "texture-library/not-saved", detail: "lost" });
    save();
    expect(notify).toHaveBeenCalledTimes(1);
  });

  it("finds the textures of texture and material parameters, nested maps and triangles", () => {
    const registry = planRegistry();
    const model = new PlanModel();
    const text = planText(`<Group id="g">${tri("t1", "a")}</Group><SolidPrimitive id="p"><parameters><texture id="t" value="b"/><material id="m" texture="c"/><array id="list"><map id="0"><texture id="u" value="d"/></map></array></parameters></SolidPrimitive>`);
    const plan = new PlanDocument(model, { registry });
    vi.spyOn(console, "log").mockImplementation(() => {});
    readPlanDocument(readDocumentText(text)!, plan);
    expect([...usedTextureNames(model.elements)].sort()).toEqual(["a", "b", "c", "d"]);
  });
});

describe("texture records in the clipboard", () => {
  it("copied elements carry a Lib record of the user textures they use, from the manager or the plan's record, none for built-in or unknown ones", () => {
    vi.spyOn(console, "log").mockImplementation(() => {});
    const host = fakeTextureHost();
    const textures = store(host);
    const plan = new PlanDocument(new PlanModel(), { registry: planRegistry(), textures: planTextureHooks(textures) });
    const text = planText(
      `<Lib id="Lib"><Texture id="r1" name="bark" width="2" height="2" dataUrl="${JPEG}"/><Texture id="r2" name="fern" width="3" height="1" dataUrl="${JPEG}"/></Lib>` +
        `${tri("t1", "bark")}${tri("t2", "brick.png")}${tri("t3", "fern")}${tri("t4", "nowhere")}${tri("t5", "moss")}`,
    );
    readPlanDocument(readDocumentText(text)!, plan);
    for (const request of [...host.requests]) host.settle(request.src, [2, 2]);
    // The manager's picture of bark is newer than the plan's record; fern is known only from its record.
    textures.remove("bark");
    textures.loadUrl("bark", PNG);
    host.settle(PNG, [4, 4]);
    textures.remove("fern");
    textures.loadUrl("moss", PNG);
    const model = plan.model;
    const copied = (ids: string[]) => copiedTextureLibrary(textures, ids.map((id) => model.find(id)!), model);
    expect(copied(["t1", "t2", "t3", "t4"])).toEqual({
      _type: "Lib",
      id: "Lib",
      _items: [
        { _type: "Texture", id: "bark", name: "bark", width: "4", height: "4", dataUrl: PNG },
        { _type: "Texture", id: "fern", name: "fern", width: "3", height: "1", dataUrl: JPEG },
      ],
    });
    expect(copied(["t2", "t4"])).toBeUndefined();
  });

  it("a pasted Lib registers its records; replacing a user texture of the same name tells the user which", () => {
    const notify = vi.spyOn(notices, "notify").mockImplementation(() => {});
    const textures = store();
    textures.loadUrl("bark", JPEG);
    textures.loadUrl("moss", PNG);
    const lib = planRegistry().build(
      {
        _type: "Lib",
        id: "Lib",
        _items: [
          { _type: "Texture", id: "bark", name: "bark", dataUrl: PNG },
          { _type: "Texture", id: "moss", name: "moss", dataUrl: PNG },
          { _type: "Texture", id: "fern", name: "fern", dataUrl: PNG },
          { _type: "Texture", id: "far", name: "far", dataUrl: "https://example.com/far.png" },
        ],
      },
      false,
      new PlanModel().context,
    );
    vi.spyOn(console, "warn").mockImplementation(() => {});
    registerPastedTextures(textures, lib);
    expect(["bark", "moss", "fern", "far"].map((name) => textures.srcOf(name))).toEqual([PNG, PNG, PNG, undefined]);
    expect(notify.mock.calls.map((call) => [call[0], call[2]])).toEqual([["info", { key: "texture-library/replaced-by-paste", detail: "bark" }]]);
    registerPastedTextures(textures, lib);
    expect(notify).toHaveBeenCalledTimes(1);
  });
});
