// "Track Profile": the module's profile parameters beside a cross-section
// drawn as they change — ballast, sleeper, both rails (centred at ± (gauge/2
// + head width/2)) and the centre conductor, filled in their materials'
// colours, scaled to fit with a margin of 10 above a light grey ground line
// at height 0. "Save" writes the changed parameters into the module's
// profile (one is made when the module has none).
import { tr } from "../../platform/i18n/page_translator";
import { openDialog } from "../../platform/ui/dialog";
import { builtinMaterial } from "../../document/properties/material_value";
import type { ModuleRecord } from "../../track/library/module_record";
import { defaultTrackProfile, TrackProfile, type CenterConductor, type TrackProfileValues } from "../../track/model/track_profile";

const PREFIX = "module-editor";
const t = (key: string, fallback: string) => tr(`${PREFIX}/${key}`, fallback);

const LENGTHS = [
  ["railWidth", "Rail width"],
  ["railHeight", "Rail height"],
  ["railHeadWidth", "Rail head width"],
  ["railHeadHeight", "Rail head height"],
  ["railWebThickness", "Rail web thickness"],
  ["railFootHeight", "Rail foot height"],
  ["sleeperLength", "Sleeper length"],
  ["sleeperWidth", "Sleeper width"],
  ["sleeperDistance", "Sleeper distance"],
  ["sleeperHeight", "Sleeper height"],
  ["centerConductorWidth", "Centre conductor width"],
  ["centerConductorHeight", "Centre conductor height"],
  ["ballastTopWidth", "Ballast top width"],
  ["ballastBottomWidth", "Ballast bottom width"],
  ["ballastHeight", "Ballast height"],
  ["ballastWallThickness", "Ballast wall thickness"],
] as const;

type LengthName = (typeof LENGTHS)[number][0];

export interface SectionShape {
  part: "ballast" | "sleeper" | "rail" | "conductor";
  /** Corners (x across the track, y up). */
  points: [number, number][];
}

const box = (part: SectionShape["part"], centre: number, bottom: number, width: number, height: number): SectionShape => ({
  part,
  points: [
    [centre - width / 2, bottom],
    [centre + width / 2, bottom],
    [centre + width / 2, bottom + height],
    [centre - width / 2, bottom + height],
  ],
});

/** The cross-section's shapes, from the ground up. */
export function crossSection(values: TrackProfileValues, gauge: number): SectionShape[] {
  const ballastTop = values.ballastHeight;
  const sleeperTop = ballastTop + values.sleeperHeight;
  const railCentre = gauge / 2 + values.railHeadWidth / 2;
  const shapes: SectionShape[] = [
    {
      part: "ballast",
      points: [
        [-values.ballastBottomWidth / 2, 0],
        [values.ballastBottomWidth / 2, 0],
        [values.ballastTopWidth / 2, ballastTop],
        [-values.ballastTopWidth / 2, ballastTop],
      ],
    },
    box("sleeper", 0, ballastTop, values.sleeperLength, values.sleeperHeight),
    box("rail", -railCentre, sleeperTop, values.railWidth, values.railHeight),
    box("rail", railCentre, sleeperTop, values.railWidth, values.railHeight),
  ];
  if (values.centerConductor !== "none") shapes.push(box("conductor", 0, sleeperTop, values.centerConductorWidth, values.centerConductorHeight));
  return shapes;
}

const FALLBACK_COLOURS: Record<SectionShape["part"], string> = { ballast: "#8a8580", sleeper: "#6b4f35", rail: "#7d7f84", conductor: "#a0a4a8" };

function colourOf(values: TrackProfileValues, part: SectionShape["part"]): string {
  const material = part === "ballast" ? values.ballastMaterial : part === "sleeper" ? values.sleeperMaterial : part === "rail" ? values.railMaterial : values.railTopMaterial;
  const c = material.id === undefined ? material.color : builtinMaterial(material.id)?.color;
  if (c === undefined) return FALLBACK_COLOURS[part];
  const byte = (v: number) => Math.round(Math.min(1, Math.max(0, v)) * 255);
  return `rgb(${byte(c.r)}, ${byte(c.g)}, ${byte(c.b)})`;
}

const SVG = "http://www.w3.org/2000/svg";
const SIZE = { width: 360, height: 200 };
const MARGIN = 10;

function drawSection(svg: SVGSVGElement, values: TrackProfileValues, gauge: number): void {
  const shapes = crossSection(values, gauge);
  const xs = shapes.flatMap((shape) => shape.points.map(([x]) => x));
  const ys = shapes.flatMap((shape) => shape.points.map(([, y]) => y));
  const width = Math.max(1e-6, Math.max(...xs) - Math.min(...xs));
  const height = Math.max(1e-6, Math.max(...ys, 0) - Math.min(...ys, 0));
  const scale = Math.min((SIZE.width - 2 * MARGIN) / width, (SIZE.height - 2 * MARGIN) / height);
  const left = SIZE.width / 2;
  const ground = SIZE.height - MARGIN;
  const at = ([x, y]: [number, number]) => `${(left + x * scale).toFixed(2)},${(ground - y * scale).toFixed(2)}`;
  svg.replaceChildren();
  const line = document.createElementNS(SVG, "line");
  for (const [name, value] of [["x1", "0"], ["x2", String(SIZE.width)], ["y1", String(ground)], ["y2", String(ground)], ["stroke", "lightgrey"]]) line.setAttribute(name!, value!);
  svg.append(line);
  for (const shape of shapes) {
    const polygon = document.createElementNS(SVG, "polygon");
    polygon.setAttribute("class", `track-profile-${shape.part}`);
    polygon.setAttribute("points", shape.points.map(at).join(" "));
    polygon.setAttribute("fill", colourOf(values, shape.part));
    svg.append(polygon);
  }
}

/** Opens the dialog; true when the module's profile was changed. */
export async function editTrackProfile(module: ModuleRecord): Promise<boolean> {
  const basis = { scale: module.info.scale, gauge: module.gauge, bedding: module.bedding, roadbed: module.roadbed };
  const start = module.profile?.values() ?? defaultTrackProfile(basis);
  const values: TrackProfileValues = { ...start };
  const content = document.createElement("div");
  content.className = "track-profile-dialog";
  const form = document.createElement("div");
  form.className = "module-editor-number-dialog track-profile-fields";
  const svg = document.createElementNS(SVG, "svg");
  svg.setAttribute("class", "track-profile-section");
  svg.setAttribute("width", String(SIZE.width));
  svg.setAttribute("height", String(SIZE.height));
  svg.setAttribute("viewBox", `0 0 ${SIZE.width} ${SIZE.height}`);
  const redraw = () => drawSection(svg, values, module.gauge);
  for (const [name, label] of LENGTHS) {
    const caption = document.createElement("label");
    caption.className = `track-profile-${name}`;
    const input = document.createElement("input");
    input.type = "number";
    input.step = "any";
    input.min = "0";
    input.value = String(values[name]);
    input.addEventListener("input", () => {
      const value = Number(input.value);
      if (input.value.trim() === "" || !Number.isFinite(value) || value < 0) return;
      values[name as LengthName] = value;
      redraw();
    });
    caption.append(t(`profile-${name}`, label), input);
    form.append(caption);
  }
  const conductor = document.createElement("select");
  for (const [id, label] of [["none", "none"], ["continuous", "continuous"], ["studs", "studs"]] as const) conductor.add(new Option(t(`profile-conductor-${id}`, label), id, false, values.centerConductor === id));
  conductor.addEventListener("change", () => {
    values.centerConductor = conductor.value as CenterConductor;
    redraw();
  });
  const conductorRow = document.createElement("label");
  conductorRow.className = "track-profile-centerConductor";
  conductorRow.append(t("profile-centerConductor", "Centre conductor"), conductor);
  const hollow = document.createElement("input");
  hollow.type = "checkbox";
  hollow.checked = values.ballastHollow;
  hollow.addEventListener("change", () => (values.ballastHollow = hollow.checked));
  const hollowRow = document.createElement("label");
  hollowRow.className = "track-profile-ballastHollow";
  hollowRow.append(hollow, t("profile-ballastHollow", "Hollow ballast"));
  form.append(conductorRow, hollowRow);
  content.append(form, svg);
  redraw();
  const result = await openDialog(t("track-profile", "Track Profile"), content, ["CLOSE", "OK"], { texts: { OK: t("save", "Save"), CLOSE: t("cancel", "Cancel") } });
  if (result !== "OK") return false;
  const changed = LENGTHS.filter(([name]) => values[name] !== start[name]).map(([name]) => name);
  if (changed.length === 0 && values.centerConductor === start.centerConductor && values.ballastHollow === start.ballastHollow) return false;
  if (module.profile === undefined) {
    const profile = new TrackProfile();
    profile.setBasis(basis);
    module.profile = profile;
  }
  for (const name of changed) module.profile.parameters.set(name, "f", values[name]);
  if (values.centerConductor !== start.centerConductor) module.profile.parameters.set("centerConductor", "s", values.centerConductor);
  if (values.ballastHollow !== start.ballastHollow) module.profile.parameters.set("ballastHollow", "b", values.ballastHollow);
  module.profile.markModified(true);
  return true;
}
