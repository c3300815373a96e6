// `Material`: what a surface of the 3-D views is made of (base colour, texture,
// metalness, roughness, emission, texture tiling and an optional program),
// with equality and the material key that identifies a look.
import { Vec2 } from "../../platform/core/vec2";
import type { Rgba } from "../../document/syntax/attribute_texts";
import type { MaterialData } from "../../document/properties/material_value";
import { MaterialProgram } from "./material_program";

export type { Rgba };

export const DEFAULT_GREY = 230 / 255;

export class Material {
  /** The built-in material this one follows ("none" is the pass-through material). */
  id: string | undefined = undefined;
  /** Base colour as authored (sRGB); alpha below 1 makes the surface transparent. */
  color: Rgba;
  texture: string | undefined;
  metalness: number;
  roughness: number;
  /** The base colour times this factor is added as light of its own. */
  emission: number;
  /** Size of one texture tile in metres along u and v when `repeat` is set. */
  texScale: Vec2;
  /** World-scaled texture coordinates that tile; otherwise the texture is stretched once over each face. */
  repeat: boolean;
  program: MaterialProgram | undefined;

  constructor(
    color: Rgba = { r: DEFAULT_GREY, g: DEFAULT_GREY, b: DEFAULT_GREY, a: 1 },
    texture?: string,
    metalness = 0.2,
    roughness = 0.8,
    emission = 0,
    program?: MaterialProgram | string,
    texScale: Vec2 = new Vec2(1, 1),
    repeat = false,
  ) {
    this.color = { ...color };
    this.texture = texture;
    this.metalness = metalness;
    this.roughness = roughness;
    this.emission = emission;
    this.program = typeof program === "string" ? new MaterialProgram(program) : program;
    this.texScale = texScale;
    this.repeat = repeat;
  }

  /** A deep copy that keeps the id. */
  clone(): Material {
    const copy = new Material(
      this.color,
      this.texture,
      this.metalness,
      this.roughness,
      this.emission,
      this.program?.clone(),
      this.texScale,
      this.repeat,
    );
    copy.id = this.id;
    return copy;
  }

  withColor(color: Rgba): Material {
    const copy = this.clone();
    copy.color = { ...color };
    return copy;
  }

  withTexture(texture: string | undefined): Material {
    const copy = this.clone();
    copy.texture = texture;
    return copy;
  }

  /** A texture coordinate divided by the texture scale when `repeat` is set; a zero scale component counts as 1. */
  scaleUv(u: number, v: number): Vec2 {
    if (!this.repeat) return new Vec2(u, v);
    return new Vec2(u / (this.texScale.x || 1), v / (this.texScale.y || 1));
  }

  isTransparent(): boolean {
    return this.color.a < 1;
  }

  equals(other: Material): boolean {
    return materialsEqual(this, other);
  }
}

/** The default material `paper_white`. */
export function defaultMaterial(): Material {
  const material = new Material({ r: DEFAULT_GREY, g: DEFAULT_GREY, b: DEFAULT_GREY, a: 1 }, undefined, 0, 0.85);
  material.id = "paper_white";
  return material;
}

/** The pass-through material `none`: frosted glass on its own, the other operand's material in a boolean. */
export function noneMaterial(): Material {
  const material = new Material({ r: 0.75, g: 0.85, b: 1, a: 0.35 }, undefined, 1, 0.6);
  material.id = "none";
  return material;
}

export function colorMaterial(color: Rgba): Material {
  return new Material(color);
}

function programsEqual(a: MaterialProgram | undefined, b: MaterialProgram | undefined): boolean {
  if (a === undefined || b === undefined) return a === b;
  return a.equals(b);
}

/**
 * Differing ids make materials differ only when either is "none" or both are set;
 * everything else is compared exactly (program vectors within 1e-9 and 1e-5).
 */
export function materialsEqual(a: Material, b: Material): boolean {
  if (a === b) return true;
  if (a.id !== b.id && (a.id === "none" || b.id === "none" || (a.id !== undefined && b.id !== undefined))) return false;
  if (!programsEqual(a.program, b.program)) return false;
  return (
    a.texScale.x === b.texScale.x &&
    a.texScale.y === b.texScale.y &&
    a.color.r === b.color.r &&
    a.color.g === b.color.g &&
    a.color.b === b.color.b &&
    a.color.a === b.color.a &&
    a.texture === b.texture &&
    a.metalness === b.metalness &&
    a.roughness === b.roughness &&
    a.emission === b.emission &&
    a.repeat === b.repeat
  );
}

function hexByte(value: number): string {
  return Math.min(255, Math.max(0, Math.round(value * 255)))
    .toString(16)
    .padStart(2, "0");
}

/** Eight lowercase hex digits RRGGBBAA. */
export function colorHex(color: Rgba): string {
  return hexByte(color.r) + hexByte(color.g) + hexByte(color.b) + hexByte(color.a);
}

/** The program name followed by ";key=value" per parameter in key order; empty without a program. */
export function programKey(program: MaterialProgram | undefined): string {
  if (program === undefined) return "";
  let key = program.name;
  for (const name of [...program.parameters.keys()].sort()) {
    const p = program.parameters.get(name)!;
    const value =
      p.type === "vec2" ? `${p.value.x},${p.value.y}` : p.type === "vec3" ? `${p.value.x},${p.value.y},${p.value.z}` : String(p.value);
    key += `;${name}=${value}`;
  }
  return key;
}

/** A text that identifies a material's look (cache and class key); "null" for no material. */
export function materialKey(material: Material | undefined | null): string {
  if (material === undefined || material === null) return "null";
  return [
    colorHex(material.color),
    material.texture ?? "",
    String(material.metalness),
    String(material.roughness),
    String(material.emission),
    `${material.texScale.x},${material.texScale.y}`,
    material.repeat ? "1" : "0",
    programKey(material.program),
  ].join("|");
}

/**
 * The drawn material of stored material fields, with the special program's
 * stored values (the program's defaults fill the rest); the values were
 * dropped once, so that a parameter set in "Special Parameters" never showed.
 */
export function materialFromData(data: MaterialData): Material {
  const program = data.program === undefined ? undefined : new MaterialProgram(data.program.name, data.program.parameters);
  return new Material(data.color, data.texture, data.metalness, data.roughness, data.emission, program, data.texScale, data.repeat);
}
