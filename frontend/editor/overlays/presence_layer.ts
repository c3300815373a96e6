// `PresenceLayer`: the other participants of a shared edit — their cursors,
// selections and drag previews in the "presence" layer, and their name labels
// over the canvas — and the report of the local drag preview.
import { Box3 } from "../../platform/core/box";
import type { Vec2 } from "../../platform/core/vec2";
import type { Vec3 } from "../../platform/core/vec3";
import type { Rgba } from "../../document/syntax/attribute_texts";
import type { RenderGroup } from "../../render/scene/render_object";
import { RenderMesh, TRIANGLES } from "../../render/scene/render_mesh";
import { filledPolygon, circlePoints, filledRectangle, overlayGroup } from "../core/drawing_helpers";

export const PRESENCE_PALETTE: readonly string[] = ["e6194b", "3cb44b", "4363d8", "f58231", "911eb4", "2aa9c9", "f032e6", "9a6324"];
const GREY: Rgba = { r: 0.5, g: 0.5, b: 0.5, a: 1 };
export const CURSOR_PIXELS = 4;
const SELECTION_OPACITY = 0.22;
const PREVIEW_OPACITY = 0.35;
const HALO_OPACITY = 0.3;

export interface DragPreview {
  ids: string[];
  offset: Vec3;
}

export interface Participant {
  name: string;
  cursor: Vec3 | undefined;
  selected: string[];
  preview: DragPreview | undefined;
}

/** The palette entry |id| mod 8; grey for an id that is no number. */
export function participantColor(id: string): Rgba {
  const n = Number(id);
  if (!Number.isFinite(n) || id.trim() === "") return GREY;
  const hex = PRESENCE_PALETTE[Math.abs(Math.trunc(n)) % PRESENCE_PALETTE.length]!;
  return { r: parseInt(hex.slice(0, 2), 16) / 255, g: parseInt(hex.slice(2, 4), 16) / 255, b: parseInt(hex.slice(4, 6), 16) / 255, a: 1 };
}

/** The key a drag preview is reported under: the ids joined by ",", "|", and the offset as x,y,z. */
export function previewKey(preview: DragPreview): string {
  return `${preview.ids.join(",")}|${preview.offset.x},${preview.offset.y},${preview.offset.z}`;
}

/** Reports the local drag preview only when its key changes, and its end. */
export class DragPreviewReporter {
  private last: string | undefined;

  constructor(private readonly send: (preview: DragPreview | undefined) => void) {}

  report(preview: DragPreview): void {
    const key = previewKey(preview);
    if (key === this.last) return;
    this.last = key;
    this.send(preview);
  }

  clear(): void {
    if (this.last === undefined) return;
    this.last = undefined;
    this.send(undefined);
  }
}

function translucent(color: Rgba, alpha: number): Rgba {
  return { ...color, a: alpha };
}

export class PresenceLayer {
  readonly participants = new Map<string, Participant>();
  private readonly labels = new Map<string, HTMLElement>();

  constructor(
    /** The box of an element, or none. */
    private readonly bounds: (id: string) => Box3 | undefined,
    private readonly labelHost: HTMLElement | undefined,
  ) {}

  update(id: string, participant: Participant): void {
    this.participants.set(id, participant);
  }

  remove(id: string): void {
    this.participants.delete(id);
    this.labels.get(id)?.remove();
    this.labels.delete(id);
  }

  clear(): void {
    for (const id of [...this.participants.keys()]) this.remove(id);
  }

  /** The drawings of every participant; `unitsPerPixel` sizes the cursors. */
  drawing(unitsPerPixel: number): RenderGroup {
    const meshes: RenderMesh[] = [];
    const r = CURSOR_PIXELS * unitsPerPixel;
    for (const [id, participant] of this.participants) {
      const color = participantColor(id);
      if (participant.cursor !== undefined) {
        meshes.push(filledPolygon(circlePoints(participant.cursor, 1.8 * r), translucent(color, HALO_OPACITY)));
        meshes.push(filledPolygon(circlePoints(participant.cursor, r), color));
      }
      const previewIds = new Set(participant.preview?.ids ?? []);
      for (const selected of participant.selected) {
        if (previewIds.has(selected)) continue;
        const box = this.bounds(selected);
        if (box !== undefined && !box.isEmpty()) meshes.push(filledRectangle(box, translucent(color, SELECTION_OPACITY)));
      }
      const preview = participant.preview;
      if (preview !== undefined) {
        for (const moved of preview.ids) {
          const box = this.bounds(moved);
          if (box === undefined || box.isEmpty()) continue;
          const shifted = Box3.of([box.lower.add(preview.offset), box.upper.add(preview.offset)]);
          meshes.push(filledRectangle(shifted, translucent(color, PREVIEW_OPACITY)));
        }
      }
    }
    return overlayGroup(...meshes.filter((m) => m.primitive === TRIANGLES));
  }

  /** Moves the name labels to the cursors' screen points; off-canvas cursors hide theirs. */
  placeLabels(toScreen: (p: Vec3) => Vec2, width: number, height: number, deviceScale: number): void {
    if (this.labelHost === undefined) return;
    for (const [id, participant] of this.participants) {
      let label = this.labels.get(id);
      if (label === undefined) {
        label = document.createElement("div");
        label.className = "presence-label";
        const c = participantColor(id);
        label.style.color = `rgb(${Math.round(c.r * 255)}, ${Math.round(c.g * 255)}, ${Math.round(c.b * 255)})`;
        label.style.position = "absolute";
        this.labelHost.append(label);
        this.labels.set(id, label);
      }
      label.textContent = participant.name;
      const cursor = participant.cursor;
      const screen = cursor === undefined ? undefined : toScreen(cursor);
      const inside = screen !== undefined && screen.x >= 0 && screen.y >= 0 && screen.x <= width && screen.y <= height;
      label.style.display = inside ? "" : "none";
      if (inside) {
        label.style.left = `${screen.x / deviceScale}px`;
        label.style.top = `${(height - screen.y) / deviceScale}px`;
      }
    }
  }
}
