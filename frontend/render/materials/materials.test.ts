import { afterEach, describe, expect, it } from "vitest";
import { readDocumentText } from "../../document/syntax/layout_reader";
import { ElementRegistry } from "../../document/elements/element_registry";
import { MaterialValue, newMaterialData, setBuiltinMaterialLookup } from "../../document/properties/material_value";
import { Vec2 } from "../../platform/core/vec2";
import { Vec3 } from "../../platform/core/vec3";
import { BuiltinMaterials, installBuiltinMaterialLookup } from "./builtin_materials";
import { colorHex, defaultMaterial, Material, materialFromData, materialKey, materialsEqual, noneMaterial } from "./material";
import { readMaterialAttributes, writeMaterialAttributes } from "./material_attributes";
import { MaterialList } from "./material_list";
import { MaterialProgram, materialProgramDefinition } from "./material_program";

const builtin = (id: string) => BuiltinMaterials.material(id)!;

describe("built-in materials", () => {
  it("holds 73 rows with unique ids, in table order, labels through material.<id>", () => {
    const rows = BuiltinMaterials.rows();
    expect(rows).toHaveLength(73);
    expect(new Set(rows.map((r) => r.id)).size).toBe(73);
    expect([rows[0]!.id, rows[1]!.id, rows[72]!.id]).toEqual(["none", "steel_polished", "leather"]);
    expect(BuiltinMaterials.row("brick_red")).toMatchObject({ label: "Red brick", group: "masonry", labelKey: "material.brick_red" });
  });

  it.each([
    ["paper_white", "e6e6e6ff", 0, 0.85, undefined, [1, 1], false],
    ["none", "bfd9ff59", 1, 0.6, undefined, [1, 1], false],
    ["brick_red_flemish", "995c4cff", 0, 0.85, "gen:brick:bond=flemish,age=new,brick=924736,mortar=C4C0B6", [1.134, 1.162], true],
    ["glass_green", "10ff0040", 1, 0.01, undefined, [1, 1], false],
    ["paving_concrete", "938b88ff", 0, 0.85, "beton-pflastersteine80x80cm.jpg", [0.8, 0.8], true],
    ["water_murky", "4d4f2af7", 0, 0.8, undefined, [1, 1], false],
  ] as const)("%s: colour %s, metalness %d, roughness %d", (id, color, metalness, roughness, texture, scale, repeat) => {
    const m = builtin(id);
    expect([colorHex(m.color), m.metalness, m.roughness, m.texture, [m.texScale.x, m.texScale.y], m.repeat, m.emission]).toEqual([
      color,
      metalness,
      roughness,
      texture,
      scale,
      repeat,
      0,
    ]);
  });

  it("textured rows repeat, untextured rows are 1 x 1 without repeat, only water rows carry a program", () => {
    for (const { id, material } of BuiltinMaterials.rows()) {
      expect(material.emission, id).toBe(0);
      if (material.texture !== undefined) expect(material.repeat, id).toBe(true);
      else expect([material.repeat, material.texScale.x, material.texScale.y], id).toEqual([false, 1, 1]);
      expect(material.program?.name, id).toBe(id.startsWith("water_") ? "water" : undefined);
    }
  });

  it("water rows take their own parameters and the defaults for the rest", () => {
    const program = builtin("water_rough").program!;
    expect(program.number("waveAmp")).toBe(0.5);
    expect(program.number("waveSpeed3")).toBe(1.15);
    expect(program.vec3("waterTint").equals(new Vec3(0.06, 0.24, 0.34))).toBe(true);
    expect(program.number("fresnelPower")).toBe(5);
    expect(builtin("water_murky").program!.number("fresnelStrength")).toBe(0.6);
  });

  it("only none and paper_white carry their id in the table; handed-out copies have it set; unknown ids give nothing", () => {
    const ids = BuiltinMaterials.rows().filter((r) => r.material.id !== undefined).map((r) => r.id);
    expect(ids).toEqual(["none", "paper_white"]);
    expect(builtin("oak").id).toBe("oak");
    expect(BuiltinMaterials.base("oak")!.id).toBeUndefined();
    expect(BuiltinMaterials.material("unobtainium")).toBeUndefined();
    expect(Object.isFrozen(BuiltinMaterials.row("oak")!.material)).toBe(true);
  });
});

describe("material programs", () => {
  it("fills missing parameters with the definition defaults; billboards share the rest axes", () => {
    const fire = new MaterialProgram("fire", new Map([["riseSpeed", { type: "float", value: 2 }]]));
    expect([...fire.parameters.keys()].slice(0, 4)).toEqual(["riseSpeed", "restRight", "restUp", "axisLocked"]);
    expect(fire.number("riseSpeed")).toBe(2);
    expect(fire.axisLocked()).toBe(true);
    expect(materialProgramDefinition("fire")).toMatchObject({ animated: true, blend: "premultiplied", billboard: true });
    expect(materialProgramDefinition("wood")).toMatchObject({ animated: false, blend: "alpha", billboard: false });
  });

  it("reads a parameter of the wrong type as the default, an unknown one as 0", () => {
    const water = new MaterialProgram("water", new Map([["waveAmp", { type: "bool", value: true }]]));
    expect(water.number("waveAmp")).toBe(0.2);
    expect(water.number("nothing")).toBe(0);
    expect(water.vec3("nothing").equals(new Vec3())).toBe(true);
    expect(new MaterialProgram("glow").parameters.size).toBe(0);
  });

  it("a material drawn from stored fields keeps its program's stored values", () => {
    const data = { ...newMaterialData(), program: { name: "wood", parameters: new Map([["ringScale", { type: "float" as const, value: 1.5 }]]) } };
    const drawn = materialFromData(data);
    expect([drawn.program?.name, drawn.program?.number("ringScale"), drawn.program?.number("ringWobble")]).toEqual(["wood", 1.5, 0.35]);
    expect(materialFromData(newMaterialData()).program).toBeUndefined();
  });
});

describe("material equality and keys", () => {
  it.each([
    ["ids brick_red and unset", builtin("brick_red"), BuiltinMaterials.base("brick_red")!, true],
    ["ids brick_red and none", builtin("brick_red"), Object.assign(builtin("brick_red"), { id: "none" }), false],
    ["ids brick_red and oak on the same look", builtin("brick_red"), Object.assign(builtin("brick_red"), { id: "oak" }), false],
    ["a roughness 1e-9 apart", new Material(), Object.assign(new Material(), { roughness: 0.8 + 1e-9 }), false],
    ["vec3 parameters 1e-6 apart", builtin("water_calm"), withTint(builtin("water_calm"), 0.1 + 1e-6), true],
    ["vec3 parameters 1e-4 apart", builtin("water_calm"), withTint(builtin("water_calm"), 0.1 + 1e-4), false],
  ])("%s: equal %s", (_, a, b, equal) => {
    expect(materialsEqual(a, b)).toBe(equal);
  });

  it("keys colour, texture, numbers, scale, repeat and program in that order", () => {
    expect(materialKey(defaultMaterial())).toBe("e6e6e6ff||0|0.85|0|1,1|0|");
    expect(materialKey(builtin("sand"))).toBe("c8b489ff|gen:surface:kind=sand,colour=C9B58A,wear=0|0|0.9|0|0.4,0.4|1|");
    expect(materialKey(undefined)).toBe("null");
    const key = materialKey(builtin("water_calm"));
    expect(key.startsWith("1e5a82d9||0|0.8|0|1,1|0|water;fresnelPower=5;fresnelStrength=1;rippleColorStrength=0.05;waterTint=0.1,0.33,0.45;")).toBe(true);
  });

  it("scales texture coordinates only for repeating textures, a zero scale counting as 1", () => {
    const m = new Material(undefined, "t.png", 0, 1, 0, undefined, new Vec2(2, 0), true);
    expect(m.scaleUv(4, 3)).toEqual(new Vec2(2, 3));
    m.repeat = false;
    expect(m.scaleUv(4, 3)).toEqual(new Vec2(4, 3));
  });

  it("a material list keeps one entry per look and lists its textures", () => {
    const list = new MaterialList();
    expect([list.add(builtin("oak")), list.add(BuiltinMaterials.base("oak")!), list.addColor({ r: 1, g: 0, b: 0, a: 1 })]).toEqual([0, 0, 1]);
    expect(list.textures()).toEqual([builtin("oak").texture]);
    expect(list.hasTexture()).toBe(true);
  });
});

function withTint(material: Material, red: number): Material {
  material.program!.parameters.set("waterTint", { type: "vec3", value: new Vec3(red, 0.33, 0.45) });
  return material;
}

describe("material attributes", () => {
  it.each([
    ["m alone", builtin("brick_red"), { m: "brick_red" }],
    ["roughness within 1e-6", Object.assign(builtin("brick_red"), { roughness: 0.8500004 }), { m: "brick_red" }],
    ["roughness 0.9", Object.assign(builtin("brick_red"), { roughness: 0.9 }), { m: "brick_red", roughness: 0.9 }],
    ["another texture scale", Object.assign(builtin("oak"), { texScale: new Vec2(0.924, 2) }), { m: "oak", texScaleX: 0.924, texScaleY: 2 }],
    [
      "a free material",
      new Material({ r: 1, g: 0, b: 0, a: 1 }),
      { color: "ff0000ff", metalness: 0.2, roughness: 0.8, emission: 0, texScaleX: 1, texScaleY: 1, repeat: false },
    ],
  ])("the diff form of %s", (_, material, expected) => {
    expect(writeMaterialAttributes(material)).toEqual(expected);
  });

  it("a water material writes every attribute, its program and params even with m set", () => {
    const record = writeMaterialAttributes(builtin("water_calm"), true);
    expect(Object.keys(record)).toEqual([
      "_type", "m", "color", "metalness", "roughness", "emission", "texScaleX", "texScaleY", "repeat", "program", "params",
    ]);
    expect(JSON.parse(record["params"] as string).waterTint).toEqual({ type: "vec3", value: { x: 0.1, y: 0.33, z: 0.45 } });
    expect(materialsEqual(readMaterialAttributes(record), builtin("water_calm"))).toBe(true);
  });

  it("the full form keeps every attribute", () => {
    expect(Object.keys(writeMaterialAttributes(builtin("brick_red"), false, true))).toEqual([
      "m", "color", "texture", "metalness", "roughness", "emission", "texScaleX", "texScaleY", "repeat",
    ]);
  });

  it.each([
    ["no record", undefined, defaultMaterial()],
    ["m alone", { m: "brick_red" }, builtin("brick_red")],
    ["an unknown m", { m: "plutonium" }, Object.assign(new Material(), { id: "plutonium" })],
    ["repeat 'true'", { repeat: "true" }, Object.assign(new Material(), { repeat: true })],
    ["repeat '1' keeps the base's", { m: "oak", repeat: "1" }, builtin("oak")],
    ["textureScale {x: 2}", { textureScale: { x: 2 } }, Object.assign(new Material(), { texScale: new Vec2(2, 1) })],
    ["blank and malformed numbers", { m: "oak", metalness: " ", roughness: "rough", emission: "0.5" }, Object.assign(builtin("oak"), { emission: 0.5 })],
    ["a colour with # and 3 digits", { color: "#f00" }, new Material({ r: 1, g: 0, b: 0, a: 1 })],
    ["an unparsable colour", { m: "oak", color: "zzz" }, builtin("oak")],
  ])("reads %s", (_, record, expected) => {
    expect(materialsEqual(readMaterialAttributes(record), expected)).toBe(true);
    expect(readMaterialAttributes(record).id).toBe(expected.id);
  });

  it("reads programs from params, from an object, and from the older special forms", () => {
    const params = JSON.stringify({ waveAmp: { type: "float", value: 1 }, flag: { type: "weird", value: "2" } });
    const fromText = readMaterialAttributes({ program: "water", params }).program!;
    expect([fromText.number("waveAmp"), fromText.parameters.get("flag"), fromText.number("waveFreq1")]).toEqual([
      1, { type: "float", value: 2 }, 0.3,
    ]);
    expect(readMaterialAttributes({ program: "water", params: "{broken" }).program!.number("waveAmp")).toBe(0.2);
    expect(readMaterialAttributes({ special: "wood" }).program!.name).toBe("wood");
    expect(readMaterialAttributes({ special: "[object Object]" }).program).toBeUndefined();
    const special = readMaterialAttributes({ special: { name: "smoke", params: { axisLocked: { type: "bool", value: "false" } } } });
    expect(special.program!.axisLocked()).toBe(false);
    const unknown = readMaterialAttributes({ program: "lava", params: { heat: { type: "vec2", value: { x: "hot" } } } });
    expect(unknown.program!.parameters.get("heat")).toEqual({ type: "vec2", value: new Vec2(0, 0) });
  });

  it("the pass-through material reads back as none", () => {
    expect(materialsEqual(readMaterialAttributes(writeMaterialAttributes(noneMaterial())), noneMaterial())).toBe(true);
  });
});

describe("the documents' built-in lookup", () => {
  afterEach(() => setBuiltinMaterialLookup(() => undefined));

  it("lets material values of documents follow the built-in rows", () => {
    installBuiltinMaterialLookup();
    const value = new MaterialValue();
    value.read(readDocumentText('<material m="oak"/>')!, false, new ElementRegistry());
    expect(value.material).toMatchObject({ id: "oak", roughness: 0.75, texture: builtin("oak").texture, repeat: true });
  });

  it.each([
    ["1", true, false],
    ["true", true, true],
    ["false", false, false],
    ["yes", false, false],
  ])("repeat=%j reads %s in a material value and %s in a material element", (text, inValue, inElement) => {
    const value = new MaterialValue();
    value.read(readDocumentText(`<material repeat="${text}"/>`)!, false, new ElementRegistry());
    expect([value.material!.repeat, readMaterialAttributes({ repeat: text }).repeat]).toEqual([inValue, inElement]);
  });

  it("reads the program parameters of a material value as leniently as a material element's", () => {
    const params = JSON.stringify({ axisLocked: { type: "bool", value: "true" }, grain: { type: "odd", value: "2" } });
    const value = new MaterialValue();
    value.read({ _type: "material", program: "wood", params }, false, new ElementRegistry());
    const expected = [["axisLocked", { type: "bool", value: true }], ["grain", { type: "float", value: 2 }]];
    expect([...value.material!.program!.parameters]).toEqual(expected);
    const element = readMaterialAttributes({ program: "wood", params }).program!.parameters;
    expect([element.get("axisLocked"), element.get("grain")]).toEqual(expected.map(([, p]) => p));
  });
});
