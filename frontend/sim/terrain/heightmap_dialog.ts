// The dialog "Import Heightmap" for one terrain block: the picture (read
// through the host's file dialog, its size checked from the header before
// it is decoded), the sections "Height encoding", "Size in the model" and
// "Grid settings", and the messages that disable OK. OK answers the grid and
// the block's new size and resolution.
import { tr } from "../../platform/i18n/page_translator";
import { openDialog } from "../../platform/ui/dialog";
import { decodeHeightMapPng, type HeightMapImage } from "../../render/textures/png_heightmap";
import { encodingFault, encodingOf, ENCODINGS, gridFromPicture, pictureResolution, pictureSizeFault, SLOW_WARNING, triangleWarning, type ImportOptions } from "./heightmap_import";
import { MAX_TERRAIN_SIZE, type ParametricTerrain } from "./parametric_terrain";
import { labelledField, numberInput } from "./terrain_fields";

export const PICTURE_FAILED = "Failed to load height map image.";

export interface LoadedPicture {
  name: string;
  bytes: Uint8Array;
}

export interface HeightmapResult {
  values: Float32Array;
  resX: number;
  resY: number;
  sizeX: number;
  sizeY: number;
}

const ENCODING_LABELS: Readonly<Record<string, [string, string]>> = {
  grayscale: ["heightmap/encoding-grayscale", "Greyscale"],
  mapbox: ["heightmap/encoding-mapbox", "Mapbox RGB"],
  terrarium: ["heightmap/encoding-terrarium", "Terrarium RGB"],
};

function checkbox(checked: boolean): HTMLInputElement {
  const input = document.createElement("input");
  input.type = "checkbox";
  input.checked = checked;
  return input;
}

function heading(text: string): HTMLElement {
  const h = document.createElement("h3");
  h.textContent = text;
  return h;
}

/** The picture decoded; the failure text when it cannot be read. */
export function readPicture(bytes: Uint8Array): HeightMapImage | string {
  if (pictureSizeFault(bytes) !== undefined) return PICTURE_FAILED;
  return decodeHeightMapPng(bytes) ?? PICTURE_FAILED;
}

/** Opens the dialog for the block; the import result, or none when closed. */
export async function importHeightmap(terrain: ParametricTerrain, loadPicture: () => Promise<LoadedPicture[]>, planScale: number): Promise<HeightmapResult | undefined> {
  const view = terrain.view();
  const content = document.createElement("div");
  content.className = "heightmap-import";
  const choose = document.createElement("button");
  choose.type = "button";
  choose.className = "heightmap-choose";
  choose.textContent = tr("heightmap/choose", "Choose picture…");
  const status = document.createElement("p");
  status.className = "heightmap-status";
  const encoding = document.createElement("select");
  encoding.className = "heightmap-encoding";
  for (const id of ENCODINGS) {
    const option = document.createElement("option");
    option.value = id;
    option.textContent = tr(...ENCODING_LABELS[id]!);
    encoding.append(option);
  }
  const peak = numberInput(5000);
  const ground = numberInput(1000);
  const exaggeration = numberInput(1);
  const threshold = numberInput(-100);
  const width = numberInput(view.boundedFloat("sizeX"));
  const matchScale = document.createElement("button");
  matchScale.type = "button";
  matchScale.textContent = tr("heightmap/match-scale", "Match plan scale");
  matchScale.addEventListener("click", () => {
    width.value = String((Number(ground.value) * 1000) / planScale);
    update();
  });
  const aspect = checkbox(true);
  const zeroBoundary = checkbox(true);
  const normalise = checkbox(false);
  const message = document.createElement("p");
  message.className = "heightmap-message";
  content.append(
    choose,
    status,
    heading(tr("heightmap/encoding", "Height encoding")),
    labelledField("heightmap-encoding-row", tr("heightmap/encoding", "Height encoding"), encoding),
    labelledField("heightmap-peak", tr("heightmap/peak", "Peak height (mm)"), peak),
    labelledField("heightmap-ground", tr("heightmap/ground-width", "Ground width (m)"), ground),
    labelledField("heightmap-exaggeration", tr("heightmap/exaggeration", "Vertical exaggeration"), exaggeration),
    labelledField("heightmap-threshold", tr("heightmap/void-threshold", "Void threshold (m)"), threshold),
    heading(tr("heightmap/size", "Size in the model")),
    labelledField("heightmap-width", tr("heightmap/model-width", "Model width (mm)"), width),
    matchScale,
    labelledField("heightmap-aspect", tr("heightmap/aspect", "Match the picture’s aspect"), aspect),
    heading(tr("heightmap/grid", "Grid settings")),
    labelledField("heightmap-zero-boundary", tr("heightmap/zero-boundary", "Zero boundary"), zeroBoundary),
    labelledField("heightmap-normalise", tr("heightmap/normalise", "Normalise"), normalise),
    message,
  );
  let picture: HeightMapImage | undefined;
  let okButton: HTMLButtonElement | null = null;
  const options = (): ImportOptions => ({
    encoding: encodingOf(encoding.value),
    peakHeight: Number(peak.value) || 0,
    verticalFactor: ((Number(width.value) || 0) / (Number(ground.value) || 1)) * (Number(exaggeration.value) || 1),
    voidThreshold: Number.isFinite(Number(threshold.value)) ? Number(threshold.value) : -100,
    zeroBoundary: zeroBoundary.checked,
    normalise: normalise.checked,
  });
  /** The messages now; whether OK may be pressed. */
  function update(): void {
    const lines: string[] = [];
    let blocked = picture === undefined;
    if (picture !== undefined) {
      const { resX, resY, finer } = pictureResolution(picture);
      if (finer) lines.push(`${tr("heightmap/finer", "The image is finer than the largest grid offered: ")}400`);
      const slow = triangleWarning(resX, resY, tr("heightmap/slow", SLOW_WARNING));
      if (slow !== undefined) lines.push(slow);
      const fault = encodingFault(picture, encodingOf(encoding.value));
      if (fault !== undefined) {
        lines.push(tr("heightmap/needs-colour", fault));
        blocked = true;
      }
    }
    if (Number(width.value) > MAX_TERRAIN_SIZE) {
      lines.push(`${tr("heightmap/too-wide", "wider than a terrain can be: ")}20000 m`);
      blocked = true;
    }
    message.textContent = lines.join("\n");
    if (okButton !== null) okButton.disabled = blocked;
  }
  choose.addEventListener("click", () => {
    void loadPicture().then(([file]) => {
      if (file === undefined) return;
      const read = readPicture(file.bytes);
      picture = typeof read === "string" ? undefined : read;
      status.textContent = typeof read === "string" ? tr("heightmap/failed", PICTURE_FAILED) : `${file.name}: ${read.width} × ${read.height}`;
      update();
    });
  });
  for (const input of [encoding, peak, ground, exaggeration, threshold, width, aspect, zeroBoundary, normalise]) input.addEventListener("input", update);
  const closed = openDialog(tr("heightmap/title", "Import Heightmap"), content, ["CLOSE", "OK"]);
  okButton = content.closest(".vukla-dialog")?.querySelector<HTMLButtonElement>('button[data-result="OK"]') ?? null;
  update();
  if ((await closed) !== "OK" || picture === undefined) return undefined;
  const { resX, resY } = pictureResolution(picture);
  const sizeX = Math.min(MAX_TERRAIN_SIZE, Math.max(1, Number(width.value) || view.boundedFloat("sizeX")));
  const sizeY = aspect.checked ? (sizeX * picture.height) / picture.width : view.boundedFloat("sizeY");
  return { values: gridFromPicture(picture, resX, resY, options()).values, resX, resY, sizeX, sizeY };
}
