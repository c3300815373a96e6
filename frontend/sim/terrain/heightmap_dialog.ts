// The dialog "Import Heightmap" for one terrain block: the picture (read
// through the host's file dialog, its size checked from the header before
// it is decoded), the sections "Height encoding", "Size in the model" and
// "Grid settings", the info lines, a shaded-relief preview redrawn shortly
// after the last change, and the messages that disable OK. Where the web
// service is known, the picture may come from its elevation data instead
// (with the cut-out's attribution and aerial imagery). OK answers the grid
// and the block's new size and resolution.
import { tr } from "../../platform/i18n/page_translator";
import { openDialog } from "../../platform/ui/dialog";
import { debounce } from "../../platform/core/time_slices";
import type { HeightMapImage } from "../../render/textures/png_heightmap";
import type { CutoutResult } from "./cutout_dialog";
import { encodingFault, encodingOf, ENCODINGS, gridFromPicture, PICTURE_FAILED, pictureResolution, readPicture, SLOW_WARNING, triangleWarning, type ImportOptions } from "./heightmap_import";
import { importInfoLines, metresRange } from "./heightmap_info";
import { reliefPicture } from "./relief_preview";
import { MAX_TERRAIN_SIZE, type ParametricTerrain } from "./parametric_terrain";
import { labelledField, numberInput } from "./terrain_fields";
import { attributionText, cutoutInfoLine, surfacePictureId } from "./terrain_service";

/** The preview's side in pixels and its redraw delay after the last change. */
const PREVIEW_SIDE = 220;
const PREVIEW_DELAY_MS = 120;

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
  /** The fetched cut-out's bounds and sources. */
  attribution?: string;
  /** The fetched cut-out's aerial picture. */
  imagery?: { id: string; dataUrl: string };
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

/**
 * Opens the dialog for the block; the import result, or none when closed.
 * `fetchCutout` (only while the web service is known) opens the cut-out dialog.
 */
export async function importHeightmap(
  terrain: ParametricTerrain,
  loadPicture: () => Promise<LoadedPicture[]>,
  planScale: number,
  fetchCutout?: () => Promise<CutoutResult | undefined>,
): Promise<HeightmapResult | undefined> {
  const view = terrain.view();
  const content = document.createElement("div");
  content.className = "heightmap-import";
  const choose = document.createElement("button");
  choose.type = "button";
  choose.className = "heightmap-choose";
  choose.textContent = tr("heightmap/choose", "Choose picture…");
  const fetch = document.createElement("button");
  fetch.type = "button";
  fetch.className = "heightmap-fetch";
  fetch.textContent = tr("heightmap/fetch", "Fetch terrain from elevation data…");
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
  const info = document.createElement("p");
  info.className = "heightmap-info";
  const preview = document.createElement("canvas");
  preview.className = "heightmap-preview";
  preview.width = PREVIEW_SIDE;
  preview.height = PREVIEW_SIDE;
  content.append(choose);
  if (fetchCutout !== undefined) content.append(fetch);
  content.append(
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
    preview,
    info,
    message,
  );
  let picture: HeightMapImage | undefined;
  /** The cut-out the picture came from, when it was fetched. */
  let cutout: CutoutResult | undefined;
  let okButton: HTMLButtonElement | null = null;
  const options = (): ImportOptions => ({
    encoding: encodingOf(encoding.value),
    peakHeight: Number(peak.value) || 0,
    verticalFactor: ((Number(width.value) || 0) / (Number(ground.value) || 1)) * (Number(exaggeration.value) || 1),
    voidThreshold: Number.isFinite(Number(threshold.value)) ? Number(threshold.value) : -100,
    zeroBoundary: zeroBoundary.checked,
    normalise: normalise.checked,
  });
  /** The model width and depth the import gives the block. */
  const modelSize = (image: HeightMapImage) => {
    const sizeX = Math.min(MAX_TERRAIN_SIZE, Math.max(1, Number(width.value) || view.boundedFloat("sizeX")));
    return { sizeX, sizeY: aspect.checked ? (sizeX * image.height) / image.width : view.boundedFloat("sizeY") };
  };
  const drawPreview = debounce(() => {
    const context = preview.getContext("2d");
    if (context === null) return;
    context.clearRect(0, 0, PREVIEW_SIDE, PREVIEW_SIDE);
    if (picture === undefined || encodingFault(picture, encodingOf(encoding.value)) !== undefined) return;
    const { resX, resY } = pictureResolution(picture);
    const { sizeX, sizeY } = modelSize(picture);
    const relief = reliefPicture({ values: gridFromPicture(picture, resX, resY, options()).values, resX, resY, cellX: sizeX / resX, cellY: sizeY / resY }, PREVIEW_SIDE);
    const x = Math.floor((PREVIEW_SIDE - relief.width) / 2);
    const y = Math.floor((PREVIEW_SIDE - relief.height) / 2);
    context.putImageData(new ImageData(relief.pixels, relief.width, relief.height), x, y);
  }, PREVIEW_DELAY_MS);
  // The picture's metres are read again only when the picture, encoding or threshold changed (a large picture takes a while).
  let metres: { key: string; image: HeightMapImage; range: ReturnType<typeof metresRange> } | undefined;
  const metresOf = (image: HeightMapImage) => {
    const { encoding: chosen, voidThreshold } = options();
    const key = `${chosen} ${voidThreshold}`;
    if (metres?.image !== image || metres.key !== key) metres = { key, image, range: metresRange(image, chosen, voidThreshold) };
    return metres.range;
  };
  /** The info lines for the picture and the fields now. */
  const infoLines = (image: HeightMapImage) => {
    const groundWidth = Number(ground.value) || 0;
    const { sizeX, sizeY } = modelSize(image);
    return importInfoLines({
      groundWidth,
      groundDepth: (groundWidth * image.height) / image.width,
      modelWidth: sizeX,
      modelDepth: sizeY,
      planScale,
      exaggeration: Number(exaggeration.value) || 1,
      metres: metresOf(image),
    });
  };
  /** The messages and info now, the preview redrawn soon; whether OK may be pressed. */
  function update(): void {
    drawPreview();
    info.textContent = picture === undefined ? "" : infoLines(picture).join("\n");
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
      cutout = undefined;
      status.textContent = typeof read === "string" ? tr("heightmap/failed", PICTURE_FAILED) : `${file.name}: ${read.width} × ${read.height}`;
      update();
    });
  });
  fetch.addEventListener("click", () => {
    void fetchCutout?.().then((fetched) => {
      if (fetched === undefined) return;
      cutout = fetched;
      picture = fetched.elevation.picture;
      encoding.value = "terrarium";
      ground.value = String(fetched.request.width);
      if (planScale === 1) width.value = String(fetched.request.width * 1000);
      zeroBoundary.checked = false;
      status.textContent = cutoutInfoLine(fetched.request, fetched.elevation, fetched.imagery);
      update();
    });
  });
  for (const input of [encoding, peak, ground, exaggeration, threshold, width, aspect, zeroBoundary, normalise]) input.addEventListener("input", update);
  const closed = openDialog(tr("heightmap/title", "Import Heightmap"), content, ["CLOSE", "OK"]);
  okButton = content.closest(".vukla-dialog")?.querySelector<HTMLButtonElement>('button[data-result="OK"]') ?? null;
  update();
  const answer = await closed;
  drawPreview.cancel();
  if (answer !== "OK" || picture === undefined) return undefined;
  const { resX, resY } = pictureResolution(picture);
  const { sizeX, sizeY } = modelSize(picture);
  const result: HeightmapResult = { values: gridFromPicture(picture, resX, resY, options()).values, resX, resY, sizeX, sizeY };
  if (cutout === undefined) return result;
  result.attribution = attributionText(cutout.elevation, cutout.imagery);
  if (cutout.imagery !== undefined) result.imagery = { id: surfacePictureId(cutout.request), dataUrl: cutout.imagery.dataUrl };
  return result;
}
