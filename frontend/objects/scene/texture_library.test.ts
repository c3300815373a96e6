import { afterEach, describe, expect, it, vi } from "vitest";
import { TextureElement } from "../../document/elements/texture_element";
import { PlanModel } from "../../document/plan/plan_model";
import { PlanDocument, readPlanDocument } from "../../document/plan/plan_document";
import { planRegistry } from "../../document/plan/testing/plan_fixtures";
import { readDocumentText } from "../../document/syntax/layout_reader";
import { TextureStore } from "../../render/textures/texture_store";
import { fakeTextureHost } from "../../render/textures/testing_host";
import { MAX_RECORD_URL_LENGTH, planTextureHooks, registerTextureRecords } from "./texture_library";

const PNG = "data:image/png;base64,iVBORw0KGgo=";
const JPEG = "data:image/jpeg;base64,/9j/4AAQ";

function record(name: string, dataUrl: string): TextureElement {
  const texture = new TextureElement();
  texture.name = name;
  texture.dataUrl = dataUrl;
  return texture;
}

function store(): TextureStore {
  const textures = new TextureStore({ host: fakeTextureHost(), warn: () => {} });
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
