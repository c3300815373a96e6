// The outline of a track piece drawn to fit a square canvas: every route as a
// line of the piece's bed width, cached per library, piece, size and colour.
import type { Rail } from "../../track/model/rail";

const cache = new Map<string, HTMLCanvasElement>();

function bounds(rail: Rail): { minX: number; minY: number; maxX: number; maxY: number } | undefined {
  let box: { minX: number; minY: number; maxX: number; maxY: number } | undefined;
  for (const route of rail.routes()) {
    for (const p of route.polyline.points) {
      if (box === undefined) box = { minX: p.x, minY: p.y, maxX: p.x, maxY: p.y };
      else box = { minX: Math.min(box.minX, p.x), minY: Math.min(box.minY, p.y), maxX: Math.max(box.maxX, p.x), maxY: Math.max(box.maxY, p.y) };
    }
  }
  return box;
}

/** A canvas of `size` device pixels with the piece's routes; undefined for a piece without routes. */
export function pieceOutline(moduleName: string, rail: Rail, size: number, color: string): HTMLCanvasElement | undefined {
  const key = `${moduleName}\n${rail.id}\n${size}\n${color}`;
  const cached = cache.get(key);
  if (cached !== undefined) return cached;
  const box = bounds(rail);
  if (box === undefined) return undefined;
  const canvas = document.createElement("canvas");
  canvas.width = size;
  canvas.height = size;
  const context = canvas.getContext("2d");
  if (context === null) return undefined;
  const margin = rail.bedding / 2;
  const width = box.maxX - box.minX + 2 * margin;
  const height = box.maxY - box.minY + 2 * margin;
  const scale = size / Math.max(width, height, 1e-9);
  const cx = (box.minX + box.maxX) / 2;
  const cy = (box.minY + box.maxY) / 2;
  context.strokeStyle = color;
  context.lineCap = "butt";
  context.lineWidth = Math.max(1, rail.gauge * scale);
  for (const route of rail.routes()) {
    context.beginPath();
    route.polyline.points.forEach((p, i) => {
      const x = size / 2 + (p.x - cx) * scale;
      const y = size / 2 - (p.y - cy) * scale;
      if (i === 0) context.moveTo(x, y);
      else context.lineTo(x, y);
    });
    context.stroke();
  }
  cache.set(key, canvas);
  return canvas;
}
