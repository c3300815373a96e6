// Turns the Markdown tables of the built-in materials, of the material programs
// and of the water rows' program parameters into the committed data module
// render/materials/builtin_materials_data.ts, so that no value is typed by hand.
// Run at development time only; the build reads the committed module.
// Usage: node render/tools/extract_builtin_materials.mjs <markdown file> [output file]
import { readFileSync, writeFileSync } from "node:fs";
import { dirname, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const [source, target = resolve(here, "..", "materials", "builtin_materials_data.ts")] = process.argv.slice(2);
if (!source) {
  console.error("usage: node render/tools/extract_builtin_materials.mjs <markdown file> [output file]");
  process.exit(2);
}

function fail(message) {
  console.error(`extract_builtin_materials: ${message}`);
  process.exit(1);
}

const lines = readFileSync(source, "utf8").split("\n");

/** The body rows (cells trimmed) of the first table whose header row starts with `header`. */
function tableRows(header) {
  const start = lines.findIndex((line) => line.startsWith(header));
  if (start < 0) fail(`no table with the header ${header}`);
  const rows = [];
  for (let i = start + 2; i < lines.length && lines[i].startsWith("|"); i++) {
    rows.push(lines[i].slice(1, lines[i].lastIndexOf("|")).split("|").map((cell) => cell.trim()));
  }
  return rows;
}

const unquote = (text) => text.replace(/^`|`$/g, "").replace(/^"|"$/g, "");
const number = (text) => {
  const value = Number(text.trim());
  if (!Number.isFinite(value)) fail(`not a number: ${text}`);
  return value;
};

function colour(text) {
  const hex = text.match(/^([0-9A-Fa-f]{6}|[0-9A-Fa-f]{8})$/);
  if (hex) return JSON.stringify(text.toUpperCase());
  const literal = text.match(/^\(([\d.]+), ([\d.]+), ([\d.]+), alpha ([\d.]+)\)$/);
  if (!literal) fail(`not a colour: ${text}`);
  return `{ r: ${number(literal[1])}, g: ${number(literal[2])}, b: ${number(literal[3])}, a: ${number(literal[4])} }`;
}

function vector(text) {
  const parts = text.replace(/[()]/g, "").split(",").map(number);
  if (parts.length < 2 || parts.length > 3) fail(`not a vector: ${text}`);
  return parts;
}

/** One parameter text "name type default [min, max] step" (bool and vectors without a range). */
function parameter(text) {
  const match = text.trim().match(/^(\w+) (bool|int|float|vec2|vec3) (\([^)]*\)|\S+)(?: \[([^\]]*)\] (\S+))?$/);
  if (!match) fail(`not a parameter: ${text}`);
  const [, name, type, value, range, step] = match;
  const entry = { name, type };
  if (type === "bool") entry.value = value === "true";
  else if (type === "vec2" || type === "vec3") entry.value = vector(value);
  else entry.value = number(value);
  if (range !== undefined) {
    const [min, max] = range.split(",").map(number);
    Object.assign(entry, { min, max, step: number(step) });
  }
  return entry;
}

// The parameters shared by the billboard programs are given in a sentence after the table.
const billboardLine = lines.find((line) => line.startsWith("The billboard parameters shared by"));
if (!billboardLine) fail("no sentence with the billboard parameters");
const billboardText = billboardLine.slice(billboardLine.indexOf("first:") + "first:".length).replace(/\.\s.*$|\.$/, "");
const billboardParameters = billboardText.split(/, (?=\w+ (?:bool|int|float|vec2|vec3) )/).map(parameter);

const programs = tableRows("| name | animated | blend | parameters").map(([name, animated, blend, parameters]) => {
  const list = [];
  for (const part of parameters.split(";")) {
    if (part.trim() === "the billboard parameters") list.push(...billboardParameters);
    else list.push(parameter(part));
  }
  const blendMode = blend === "standard alpha" ? undefined : unquote(blend);
  return { name: unquote(name), animated: animated === "yes", blend: blendMode, parameters: list };
});

const waterRows = new Map(
  tableRows("| id | waveAmp |").map(([id, amp, freqs, speeds, tint, ripple, fresnel]) => {
    const [f1, f2, f3] = freqs.split(",").map(number);
    const [s1, s2, s3] = speeds.split(",").map(number);
    return [
      unquote(id),
      {
        waveAmp: number(amp),
        waveFreq1: f1,
        waveFreq2: f2,
        waveFreq3: f3,
        waveSpeed1: s1,
        waveSpeed2: s2,
        waveSpeed3: s3,
        waterTint: vector(tint),
        rippleColorStrength: number(ripple),
        fresnelStrength: number(fresnel),
      },
    ];
  }),
);

const materials = tableRows("| id | label | group | colour |").map(
  ([id, label, group, colourText, metalness, roughness, texture, scale]) => {
    const row = {
      id: unquote(id),
      label: unquote(label),
      group,
      color: colour(colourText),
      metalness: number(metalness),
      roughness: number(roughness),
    };
    const programMatch = texture.match(/program `(\w+)`/);
    if (texture.startsWith('"')) row.texture = unquote(texture);
    const scaleMatch = scale.match(/^([\d.]+) x ([\d.]+)( \(repeat\))?$/);
    if (!scaleMatch) fail(`not a texture scale: ${scale}`);
    row.texScale = [number(scaleMatch[1]), number(scaleMatch[2])];
    row.repeat = scaleMatch[3] !== undefined;
    if (programMatch) {
      const params = waterRows.get(row.id);
      if (!params) fail(`no program parameters for ${row.id}`);
      row.program = { name: programMatch[1], params };
    }
    return row;
  },
);

const js = (value) => JSON.stringify(value);
const out = [];
out.push("// Generated by render/tools/extract_builtin_materials.mjs from the materials design tables; do not edit.");
out.push("// The material programs with their parameters, and the built-in materials in table order.");
out.push('import type { BuiltinMaterialRow, MaterialProgramDefinitionRow } from "./builtin_material_rows";');
out.push("");
out.push("export const MATERIAL_PROGRAM_ROWS: readonly MaterialProgramDefinitionRow[] = [");
for (const program of programs) {
  out.push(`  {`);
  out.push(`    name: ${js(program.name)},`);
  out.push(`    animated: ${program.animated},`);
  if (program.blend !== undefined) out.push(`    blend: ${js(program.blend)},`);
  out.push(`    parameters: [`);
  for (const p of program.parameters) {
    const range = p.min === undefined ? "" : `, min: ${p.min}, max: ${p.max}, step: ${p.step}`;
    out.push(`      { name: ${js(p.name)}, type: ${js(p.type)}, value: ${js(p.value)}${range} },`);
  }
  out.push(`    ],`);
  out.push(`  },`);
}
out.push("];");
out.push("");
out.push("export const BUILTIN_MATERIAL_ROWS: readonly BuiltinMaterialRow[] = [");
for (const row of materials) {
  const fields = [
    `id: ${js(row.id)}`,
    `label: ${js(row.label)}`,
    `group: ${js(row.group)}`,
    `color: ${row.color}`,
    `metalness: ${row.metalness}`,
    `roughness: ${row.roughness}`,
  ];
  if (row.texture !== undefined) fields.push(`texture: ${js(row.texture)}`);
  fields.push(`texScale: ${js(row.texScale)}`, `repeat: ${row.repeat}`);
  if (row.program) fields.push(`program: { name: ${js(row.program.name)}, params: ${js(row.program.params)} }`);
  out.push(`  { ${fields.join(", ")} },`);
}
out.push("];");
out.push("");
writeFileSync(target, out.join("\n"));
console.log(`extract_builtin_materials: ${materials.length} materials, ${programs.length} programs -> ${target}`);
