// The "Renderer Stats" dialog (its title is not translated): the active
// renderer's statistics and the texture drawing's diagnostics as a
// scrollable tree of lines, nodes with children folded open.
import { openDialog } from "../../platform/ui/dialog";
import type { Renderer } from "../../render/scene/renderer";
import type { TextureStore } from "../../render/textures/texture_store";
import { rendererStatsTree, type StatsLine } from "../../render/viewer/renderer_stats";

function treeList(lines: readonly StatsLine[]): HTMLUListElement {
  const list = document.createElement("ul");
  for (const line of lines) {
    const item = document.createElement("li");
    if (line.children.length === 0) {
      item.textContent = line.text;
    } else {
      const details = document.createElement("details");
      const summary = document.createElement("summary");
      summary.textContent = line.text;
      details.append(summary, treeList(line.children));
      item.append(details);
    }
    list.append(item);
  }
  return list;
}

export async function showRendererStats(renderer: Renderer, textures: TextureStore | undefined): Promise<void> {
  const drawing = textures === undefined ? { place: "main" as const, lines: [] } : { place: textures.drawing.place(), lines: textures.drawing.statistics() };
  const content = document.createElement("div");
  content.className = "renderer-stats";
  Object.assign(content.style, { maxHeight: "60vh", overflow: "auto", fontFamily: "monospace" });
  content.append(treeList(rendererStatsTree(renderer.getStats(), drawing)));
  await openDialog("Renderer Stats", content, ["CLOSE"]);
}
