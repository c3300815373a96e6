// @vitest-environment happy-dom
// The material dialog (a built-in preset, "Make this my own", the "none"
// explanation, surface numbers, tile size, special materials) and the texture
// selector (legacy textures only on request, keys, "Missing texture") with
// the generated texture dialog ("New generated…", "Adjust…").
import { afterEach, beforeAll, describe, expect, it } from "vitest";
import { newMaterialData, type MaterialData } from "../../document/properties/material_value";
import { installBuiltinMaterialLookup } from "../../render/materials/builtin_materials";
import { closeTopDialog, openDialogCount } from "../../platform/ui/dialog";
import { MaterialForm, pickMaterial, specialProgram } from "./material_dialog";
import { chooseTexture, listedTextures, type TextureCatalogue } from "./texture_selector";
import { generatedId } from "./generated_texture_dialog";
import { Vec3 } from "../../platform/core/vec3";
import { boxMesh } from "../../render/mesh/box_builder";
import { closeAllDialogs } from "../../testing/close_dialogs";

const flush = async () => {
  for (let i = 0; i < 20; i++) await Promise.resolve();
};

beforeAll(() => installBuiltinMaterialLookup());
afterEach(async () => {
  await closeAllDialogs();
  document.body.replaceChildren();
});

function form(material: MaterialData = newMaterialData(), textures?: TextureCatalogue) {
  const f = new MaterialForm(material, { title: "Body", pickColor: undefined, textures });
  document.body.append(f.element);
  const select = (className: string, value: string) => {
    const s = f.element.querySelector<HTMLSelectElement>(`.${className}`)!;
    s.value = value;
    s.dispatchEvent(new Event("change"));
  };
  const type = (index: number, text: string) => {
    const input = f.element.querySelectorAll<HTMLInputElement>(".number-input input")[index]!;
    input.value = text;
    input.dispatchEvent(new Event("change"));
  };
  return { f, select, type, text: () => f.element.querySelector(".material-dialog-catalogue")!.textContent };
}

describe("material dialog", () => {
  it("takes a built-in preset with its texture, names it in the catalogue line, and leaves the catalogue on Make this my own", () => {
    const { f, select, text } = form();
    expect(f.element.querySelector<HTMLSelectElement>(".material-dialog-preset")!.value).toBe("");
    select("material-dialog-preset", "brick_red");
    const brick = f.value();
    expect([brick.id, brick.texture, brick.repeat, brick.texScale.x]).toEqual(["brick_red", "gen:brick:bond=stretcher,age=new,brick=964A37,mortar=C9C5BB", true, 1.008]);
    expect(text()).toBe("Catalogue material: Red brick");
    expect(f.element.querySelector(".material-dialog-texture")!.textContent).toBe(brick.texture);
    f.element.querySelector<HTMLButtonElement>(".material-dialog-make-own")!.click();
    expect(f.value().id).toBeUndefined();
    expect(f.value().texture).toBe(brick.texture);
    expect(text()).toBe("");
    select("material-dialog-preset", "none");
    expect(text()).toContain("Takes the material of what it is combined with; frosted glass on its own");
  });

  it.each([
    ["metalness", 0, "0.7", (m: MaterialData) => m.metalness, 0.7],
    ["roughness above 1, clamped", 1, "3", (m: MaterialData) => m.roughness, 1],
    ["emission", 2, "1.5", (m: MaterialData) => m.emission, 1.5],
    ["tile size U", 3, "0.25", (m: MaterialData) => m.texScale.x, 0.25],
    ["tile size V", 4, "2", (m: MaterialData) => m.texScale.y, 2],
  ])("edits %s", (_, index, text, read, expected) => {
    const t = form();
    t.type(index, text);
    expect(read(t.f.value())).toBe(expected);
  });

  it.each([
    ["water", "water", true],
    ["wood", "wood", true],
    ["crystal", "crystal", false],
    ["", undefined, false],
  ])("special material %j sets the program %j with its defaults", (value, name, hasParameters) => {
    const t = form();
    t.select("material-dialog-special", value);
    const program = t.f.value().program;
    expect(program?.name).toBe(name);
    expect((program?.parameters.size ?? 0) > 0).toBe(hasParameters);
  });

  /** The field of a special parameter (its component for a vector). */
  const specialField = (f: MaterialForm, name: string, component?: string) =>
    f.element.querySelector<HTMLInputElement>(`.material-dialog-special-parameters [data-parameter="${name}"] ${component === undefined ? "input" : `[data-component="${component}"] input`}`)!;

  it.each([
    ["water's wave height", "water", "waveAmp", undefined, "1.5", { type: "float", value: 1.5 }],
    ["a wave height past the maximum, clamped", "water", "waveAmp", undefined, "9", { type: "float", value: 5 }],
    ["wood's grain axis, one component", "wood", "grainAxis", "y", "1", { type: "vec3", value: [0, 1, 1] }],
    ["a fraction in wood's ring scale", "wood", "ringScale", undefined, "1 1/2", { type: "float", value: 1.5 }],
  ])("Special Parameters: %s", (_, special, name, component, text, expected) => {
    const t = form();
    t.select("material-dialog-special", special);
    const field = specialField(t.f, name, component);
    field.value = text;
    field.dispatchEvent(new Event("change"));
    const stored = t.f.value().program!.parameters.get(name)!;
    const value = stored.type === "vec3" ? [stored.value.x, stored.value.y, stored.value.z] : stored.value;
    expect({ type: stored.type, value }).toEqual(expected);
  });

  it("Special Parameters lists the program's parameters in order, only for a program that has them, and a check box for a flag", () => {
    const t = form();
    const section = t.f.element.querySelector<HTMLElement>(".material-dialog-special-section")!;
    const listed = () => [...section.querySelectorAll<HTMLElement>("[data-parameter]")].map((row) => row.dataset.parameter);
    expect(section.hidden).toBe(true);
    t.select("material-dialog-special", "wood");
    expect([section.hidden, listed()]).toEqual([false, ["grainAxis", "ringScale", "ringWobble", "noiseScale", "fibreScale", "fibreStrength", "earlyWood", "lateWood"]]);
    expect(section.querySelector('[data-parameter="ringScale"] .material-dialog-label')!.textContent).toBe("Ring scale");
    t.select("material-dialog-special", "crystal");
    expect(section.hidden).toBe(true);
    const fire = form({ ...newMaterialData(), program: specialProgram("fire") });
    const locked = fire.f.element.querySelector<HTMLInputElement>('[data-parameter="axisLocked"] input[type="checkbox"]')!;
    expect(locked.checked).toBe(true);
    locked.click();
    expect(fire.f.value().program!.parameters.get("axisLocked")).toEqual({ type: "bool", value: false });
  });

  it.each([
    ["Save answers the edited material", "OK", 0.9],
    ["Discard answers nothing", "NO", undefined],
  ])("closed with changes, the guard asks: %s", async (_, answer, expected) => {
    const asked: boolean[] = [];
    const guardChanges = (modified: () => boolean, save: () => void) => async () => {
      asked.push(modified());
      if (answer === "OK") save();
      return true;
    };
    const answered = pickMaterial({ title: "Body", material: newMaterialData(), pickColor: undefined, textures: undefined, guardChanges });
    await flush();
    const input = document.querySelector<HTMLInputElement>(".material-dialog .number-input input")!;
    input.value = "0.9";
    input.dispatchEvent(new Event("change"));
    document.querySelector<HTMLButtonElement>('.vukla-dialog-footer [data-result="CLOSE"]')!.click();
    expect([(await answered)?.metalness, asked]).toEqual([expected, [true]]);
  });

  it("builds the element preview with each edited material, keeps the cube of the standard preview, and shows the cube with the failure when the build fails", () => {
    const built: (string | undefined)[] = [];
    let fail = false;
    const elementMesh = (material: MaterialData) => {
      built.push(material.id);
      if (fail) throw new Error("no parts");
      return boxMesh(new Vec3(0, 0, 0), 10, 10, 40);
    };
    const f = new MaterialForm(newMaterialData(), { title: "Body", pickColor: undefined, textures: undefined, elementMesh });
    const mode = f.element.querySelector<HTMLSelectElement>(".material-dialog-preview-mode")!;
    expect([...mode.options].map((o) => [o.value, o.textContent])).toEqual([["element", "Element preview"], ["standard", "Standard preview"]]);
    expect(mode.value).toBe("element");
    const preset = f.element.querySelector<HTMLSelectElement>(".material-dialog-preset")!;
    preset.value = "gold";
    preset.dispatchEvent(new Event("change"));
    expect(built).toEqual([undefined, "gold"]);
    mode.value = "standard";
    mode.dispatchEvent(new Event("change"));
    preset.value = "brass";
    preset.dispatchEvent(new Event("change"));
    expect(built).toEqual([undefined, "gold"]);
    fail = true;
    mode.value = "element";
    mode.dispatchEvent(new Event("change"));
    expect(built).toEqual([undefined, "gold", "brass"]);
    const failure = f.element.querySelector<HTMLElement>(".material-dialog-preview-failure")!;
    expect([failure.hidden, failure.textContent]).toEqual([false, "Building the element failed: no parts"]);
    mode.value = "standard";
    mode.dispatchEvent(new Event("change"));
    expect(failure.hidden).toBe(true);
    expect(new MaterialForm(newMaterialData(), { title: "Body", pickColor: undefined, textures: undefined }).element.querySelector(".material-dialog-preview-mode")).toBeNull();
  });

  it("answers the edited material on OK and nothing on Close", async () => {
    for (const [result, expected] of [["OK", 0.9], ["CLOSE", undefined]] as const) {
      const answer = pickMaterial({ title: "Body", material: newMaterialData(), pickColor: undefined, textures: undefined });
      await flush();
      const input = document.querySelector<HTMLInputElement>(".material-dialog .number-input input")!;
      input.value = "0.9";
      input.dispatchEvent(new Event("change"));
      document.querySelector<HTMLButtonElement>(`.vukla-dialog-footer [data-result="${result}"]`)!.click();
      expect((await answer)?.metalness).toBe(expected);
    }
  });
});

describe("texture selector", () => {
  const ids = ["b.r16", "a.png", "gen:brick", "x.r16.png", "Z.jpg"];

  it.each([
    [false, undefined, ["a.png", "gen:brick", "Z.jpg"]],
    [true, undefined, ["a.png", "b.r16", "gen:brick", "x.r16.png", "Z.jpg"]],
    [false, "b.r16", ["a.png", "b.r16", "gen:brick", "Z.jpg"]],
  ])("lists legacy textures only with Show legacy (%s) and the current one %j always", (legacy, current, expected) => {
    expect(listedTextures(ids, legacy, current)).toEqual(expected);
  });

  it("moves with the arrow keys, takes an entry with Enter, and shows Missing texture where a picture fails", async () => {
    const catalogue: TextureCatalogue = { textureIds: () => ids, texturePicture: (id, done) => done(id === "a.png" ? "data:image/png;base64,AA==" : undefined) };
    const answer = chooseTexture(catalogue, "a.png");
    await flush();
    const entries = [...document.querySelectorAll<HTMLElement>(".texture-selector-entry")];
    expect(entries.map((e) => e.dataset.texture)).toEqual(["", "a.png", "gen:brick", "Z.jpg"]);
    expect(entries.map((e) => e.querySelector(".texture-selector-swatch")!.textContent)).toEqual(["No texture", "", "Missing texture", "Missing texture"]);
    expect(entries[1]!.getAttribute("aria-selected")).toBe("true");
    const list = document.querySelector<HTMLElement>(".texture-selector-list")!;
    for (const key of ["ArrowDown", "ArrowDown", "ArrowDown", "ArrowUp"]) list.dispatchEvent(new KeyboardEvent("keydown", { key, bubbles: true }));
    list.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true }));
    expect(await answer).toBe("gen:brick");
    const none = chooseTexture(catalogue, "a.png");
    await flush();
    document.querySelector<HTMLElement>('.texture-selector-entry[data-texture=""]')!.click();
    expect(await none).toBe("");
  });
});

describe("generated texture dialog", () => {
  it.each([
    ["brick", {}, "gen:brick:bond=stretcher,age=new,brick=964A37,mortar=C9C5BB"],
    ["brick", { bond: "flemish", seed: " 7 " }, "gen:brick:bond=flemish,age=new,brick=964A37,mortar=C9C5BB,seed=7"],
    ["wood", { knots: "", board: "250" }, "gen:wood:wood=996633,board=250,grain=1,knots=0.3"],
  ])("builds the %s id from %j", (generator, values, expected) => {
    expect(generatedId(generator, new Map(Object.entries(values)))).toBe(expected);
  });

  it("makes a new texture from New generated… and adjusts a generated one, previewed through the catalogue", async () => {
    const drawn: string[] = [];
    const catalogue: TextureCatalogue = { textureIds: () => ["a.png", "gen:roof:kind=slate,colour=4A4E52"], texturePicture: (id, done) => (drawn.push(id), done("data:image/png;base64,AA==")) };
    const answer = chooseTexture(catalogue, "a.png");
    await flush();
    const adjust = document.querySelector<HTMLButtonElement>(".texture-selector-adjust")!;
    expect(adjust.disabled).toBe(true);
    document.querySelector<HTMLButtonElement>(".texture-selector-new")!.click();
    await flush();
    const field = document.querySelector<HTMLInputElement>('.generated-texture-field[data-key="mortar"]')!;
    field.value = "FFFFFF";
    field.dispatchEvent(new Event("change"));
    expect(document.querySelector<HTMLElement>(".generated-texture-preview")!.dataset.texture).toBe("gen:brick:bond=stretcher,age=new,brick=964A37,mortar=FFFFFF");
    expect(drawn.at(-1)).toBe("gen:brick:bond=stretcher,age=new,brick=964A37,mortar=FFFFFF");
    [...document.querySelectorAll<HTMLButtonElement>('.vukla-dialog-footer [data-result="OK"]')].at(-1)!.click();
    expect(await answer).toBe("gen:brick:bond=stretcher,age=new,brick=964A37,mortar=FFFFFF");

    const adjusted = chooseTexture(catalogue, "gen:roof:kind=slate,colour=4A4E52");
    await flush();
    document.querySelector<HTMLButtonElement>(".texture-selector-adjust")!.click();
    await flush();
    expect(document.querySelector<HTMLSelectElement>(".generated-texture-generator")!.value).toBe("roof");
    const colour = document.querySelector<HTMLInputElement>('.generated-texture-field[data-key="colour"]')!;
    expect(colour.value).toBe("4A4E52");
    colour.value = "123456";
    colour.dispatchEvent(new Event("change"));
    [...document.querySelectorAll<HTMLButtonElement>('.vukla-dialog-footer [data-result="OK"]')].at(-1)!.click();
    expect(await adjusted).toBe("gen:roof:kind=slate,colour=123456");
  });
});
