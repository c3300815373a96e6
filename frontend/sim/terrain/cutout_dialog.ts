// The dialog "Fetch terrain from elevation data": the service's limits are
// asked first; then the place (the plan's, one chosen in the location picker
// or pasted coordinates), the ground size, rotation and sampling, and the
// aerial imagery where the service offers it. Every change is checked
// against the limits at once; OK fetches the cut-out and keeps the dialog
// open with the service's message when that fails.
import { tr } from "../../platform/i18n/page_translator";
import { openDialog } from "../../platform/ui/dialog";
import { showToast } from "../../platform/ui/toasts";
import { formatCoordinates, parseCoordinates } from "../sky/locations/coordinates";
import { labelledField, numberInput } from "./terrain_fields";
import {
  cutoutFault,
  cutoutPixels,
  imageryResolution,
  notCoveredText,
  TerrainServiceError,
  TEXTS,
  type CutoutRequest,
  type ElevationAnswer,
  type ImageryAnswer,
  type TerrainLimits,
  type TerrainService,
} from "./terrain_service";

export interface Place {
  latitude: number;
  longitude: number;
}

export interface CutoutParts {
  service: TerrainService;
  /** The plan's place. */
  place: Place;
  /** The location picker; nothing when closed. */
  pickPlace(current: Place): Promise<Place | undefined>;
}

export interface CutoutResult {
  request: CutoutRequest;
  elevation: ElevationAnswer;
  imagery: ImageryAnswer | undefined;
}

export const COORDINATES_UNREAD = "Could not read coordinates from that.";
export const AMBIGUOUS_O = "“O” is ambiguous (Ost or Ouest) — use E or W instead.";

/** The place of a pasted coordinate text, or the message why it cannot be read. */
export function pastedPlace(text: string): Place | string {
  const read = parseCoordinates(text.trim());
  if (read !== undefined) return { latitude: read[0], longitude: read[1] };
  // A lone O stands for east in German and for west in French.
  if (/(^|[^\p{L}])[Oo]([^\p{L}]|$)/u.test(text)) return tr("terrain-cutout/ambiguous-o", AMBIGUOUS_O);
  return tr("terrain-cutout/unread", COORDINATES_UNREAD);
}

const finite = (input: HTMLInputElement, fallback: number) => (Number.isFinite(input.valueAsNumber) ? input.valueAsNumber : fallback);

/** The fields' request: sizes of at least one metre, the rotation within ±360, the sampling at least the service's finest. */
function requestOf(place: Place, width: HTMLInputElement, depth: HTMLInputElement, rotation: HTMLInputElement, sampling: HTMLInputElement, limits: TerrainLimits): CutoutRequest {
  return {
    latitude: place.latitude,
    longitude: place.longitude,
    width: Math.max(1, finite(width, 1000)),
    depth: Math.max(1, finite(depth, 1000)),
    rotation: Math.min(360, Math.max(-360, finite(rotation, 0))),
    resolution: Math.max(limits.minMetersPerPixel, finite(sampling, limits.defaultMetersPerPixel)),
  };
}

function statusText(request: CutoutRequest, limits: TerrainLimits, withImagery: boolean): string {
  const { width, height } = cutoutPixels(request);
  let line = `${width} × ${height} px, ${request.resolution} ${tr("terrain-cutout/per-pixel", "m/pixel")}`;
  if (withImagery && limits.imagery !== undefined) {
    const metres = imageryResolution(request, limits.imagery);
    line += `; ${tr("terrain-cutout/imagery", "imagery")} ${Math.round(request.width / metres)} × ${Math.round(request.depth / metres)} px, ${Math.round(metres * 100) / 100} ${tr("terrain-cutout/per-pixel", "m/pixel")}`;
  }
  return line;
}

/** Opens the dialog; the fetched cut-out, or nothing when it was closed or the service could not be reached. */
export async function fetchCutout(parts: CutoutParts): Promise<CutoutResult | undefined> {
  let limits: TerrainLimits;
  try {
    limits = await parts.service.limits();
  } catch {
    showToast("error", tr(...TEXTS.unreachable));
    return undefined;
  }
  let place = parts.place;
  const content = document.createElement("div");
  content.className = "terrain-cutout";
  const placeText = document.createElement("span");
  placeText.className = "terrain-cutout-place";
  const showPlace = () => (placeText.textContent = formatCoordinates(place.latitude, place.longitude, 3));
  const choose = document.createElement("button");
  choose.type = "button";
  choose.className = "terrain-cutout-choose";
  choose.textContent = tr("terrain-cutout/choose-place", "Choose place…");
  const pasted = document.createElement("input");
  pasted.type = "text";
  pasted.className = "terrain-cutout-paste";
  pasted.maxLength = 200;
  const pasteMessage = document.createElement("span");
  pasteMessage.className = "terrain-cutout-paste-message";
  const start = Math.min(1000, limits.maxExtentMeters);
  const width = numberInput(start);
  const depth = numberInput(start);
  const rotation = numberInput(0);
  rotation.min = "-360";
  rotation.max = "360";
  const sampling = numberInput(Math.max(limits.minMetersPerPixel, limits.defaultMetersPerPixel));
  sampling.min = String(limits.minMetersPerPixel);
  const imagery = document.createElement("input");
  imagery.type = "checkbox";
  const message = document.createElement("p");
  message.className = "terrain-cutout-message";
  const status = document.createElement("p");
  status.className = "terrain-cutout-status";
  const placeRow = document.createElement("div");
  placeRow.className = "terrain-cutout-place-row";
  placeRow.append(placeText, choose);
  content.append(
    placeRow,
    labelledField("terrain-cutout-paste-row", tr("terrain-cutout/paste", "Or paste coordinates"), pasted),
    pasteMessage,
    labelledField("terrain-cutout-width", tr("terrain-cutout/width", "Ground width"), width),
    labelledField("terrain-cutout-depth", tr("terrain-cutout/depth", "Ground depth"), depth),
    labelledField("terrain-cutout-rotation", tr("terrain-cutout/rotation", "Rotation ° (0 = north up)"), rotation),
    labelledField("terrain-cutout-sampling", tr("terrain-cutout/sampling", "Ground sampling m/pixel"), sampling),
  );
  if (limits.imagery !== undefined) content.append(labelledField("terrain-cutout-imagery", tr("terrain-cutout/fetch-imagery", "Also fetch aerial imagery"), imagery));
  content.append(status, message);
  let enableOk: (enabled: boolean) => void = () => {};
  const update = () => {
    const request = requestOf(place, width, depth, rotation, sampling, limits);
    const fault = cutoutFault(request, limits);
    message.textContent = fault ?? "";
    status.textContent = statusText(request, limits, imagery.checked);
    enableOk(fault === undefined);
  };
  choose.addEventListener("click", () => {
    void parts.pickPlace(place).then((picked) => {
      if (picked === undefined) return;
      place = picked;
      showPlace();
      update();
    });
  });
  pasted.addEventListener("change", () => {
    if (pasted.value.trim() === "") return void (pasteMessage.textContent = "");
    const read = pastedPlace(pasted.value);
    pasteMessage.textContent = typeof read === "string" ? read : "";
    if (typeof read === "string") return;
    place = read;
    showPlace();
    update();
  });
  for (const input of [width, depth, rotation, sampling, imagery]) input.addEventListener("input", update);
  showPlace();
  let result: CutoutResult | undefined;
  // Close cancels a fetch under way.
  let running: AbortController | undefined;
  const fetchNow = async (): Promise<boolean> => {
    const request = requestOf(place, width, depth, rotation, sampling, limits);
    if (cutoutFault(request, limits) !== undefined) return false;
    running = new AbortController();
    const signal = running.signal;
    message.textContent = "";
    try {
      const elevation = await parts.service.elevation(request, signal);
      let surface: ImageryAnswer | undefined;
      if (imagery.checked && limits.imagery !== undefined) {
        surface = await parts.service.surface(request, limits.imagery, signal).catch(() => {
          showToast("warning", tr(...TEXTS.imageryFailed));
          return undefined;
        });
      }
      if (signal.aborted) return false;
      result = { request, elevation, imagery: surface };
      return true;
    } catch (error) {
      if (signal.aborted) return false;
      const known = error instanceof TerrainServiceError ? error : undefined;
      const shown = known?.message || tr(...TEXTS.failed);
      message.textContent = known?.notCovered ? notCoveredText(shown, limits) : shown;
      return false;
    } finally {
      running = undefined;
    }
  };
  const answer = await openDialog(tr("terrain-cutout/title", "Fetch terrain from elevation data"), content, ["CLOSE", "OK"], {
    titleKey: "terrain-cutout/title",
    okEnabler: (enable) => {
      enableOk = enable;
      update();
    },
    veto: (pressed) => {
      if (pressed !== "OK") {
        running?.abort();
        return true;
      }
      return fetchNow();
    },
  });
  return answer === "OK" ? result : undefined;
}
