// "Renderer Stats": the tree of lines built from the active renderer's statistics.
import type { RendererStats } from "../scene/renderer";

export interface StatsLine {
  text: string;
  children: StatsLine[];
}

const line = (text: string, children: StatsLine[] = []): StatsLine => ({ text, children });

/** A data URL up to its first ";" then ";…"; without ";" cut to 64 characters then "…"; other sources in full. */
export function shownSource(src: string): string {
  if (!src.startsWith("data:")) return src;
  const semicolon = src.indexOf(";");
  if (semicolon >= 0) return `${src.slice(0, semicolon)};\u2026`;
  return src.length > 64 ? `${src.slice(0, 64)}\u2026` : src;
}

export function rendererStatsTree(stats: RendererStats, textureDrawing: { place: "worker" | "main"; lines: string[] }): StatsLine[] {
  const used = new Set(stats.usedTextures);
  const size = (v: number | undefined) => (v === undefined ? "?" : String(v));
  return [
    line(`Renderer: ${stats.rendererName} | Objects: ${stats.objectCount} | Textures: ${stats.textureCount} | Used textures: ${stats.usedTextures.length}`),
    line(
      `Texture drawing: ${textureDrawing.place}`,
      textureDrawing.lines.map((l) => line(l)),
    ),
    line(
      `Layers (${stats.layers.length})`,
      stats.layers.map((l) => line(`${l.id} (${l.objectCount})${l.visible ? "" : " [hidden]"}`)),
    ),
    line(
      `Textures (${stats.textures.length})`,
      stats.textures.map((t) => {
        const inUse = used.has(t.id);
        const children = [
          line(`size: ${size(t.width)} x ${size(t.height)}`),
          line(`standard: ${t.builtIn ? "yes" : "no"}`),
          line(`used: ${inUse ? "yes" : "no"}`),
        ];
        if (t.src) children.push(line(`src: ${shownSource(t.src)}`));
        return line(`${inUse ? "\u2756 " : ""}${t.id} ${size(t.width)}x${size(t.height)}${t.builtIn ? " [std]" : ""}`, children);
      }),
    ),
  ];
}
