// Track annotations turned into their products with real input: two
// highlight markers from the toolbar's annotation kinds dropped on the laid
// track of an example plan at 1:87, one turned round with "Flip direction", the
// region refreshed from a marker's context menu: the band is drawn in the
// plan view and is one undo step; Tools > "Track annotations…" lists the
// region as applied.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { pictureOf } from "./page_helpers.mjs";
import { pieces } from "./main_road.browser.mjs";
import { openPlan } from "./trains.browser.mjs";

const SIGNALS_OVAL = new URL("../assets/examples/signals_oval.qzf", import.meta.url);

const middleOf = (piece) => ({ x: (piece.connectors[0].x + piece.connectors[1].x) / 2, y: (piece.connectors[0].y + piece.connectors[1].y) / 2 });

/** How many pixels of the clip are the highlight band's light blue over the white plan. */
async function bandPixels(page, clip) {
  const data = await pictureOf(page, clip);
  let blue = 0;
  for (let i = 0; i < data.length; i += 4) if (data[i + 2] > 200 && data[i] < 170 && data[i + 1] > 150) blue++;
  return blue;
}

/** The client point of a marker's flag (behind its anchor, along the track). */
const flagOf = (page, id) =>
  page.evaluate((id) => {
    const { editor, view } = window.quarn.frame;
    const rect = view.pointer.canvas.getBoundingClientRect();
    const scale = rect.width / view.pointer.canvas.width;
    const screen = editor.worldToScreen(editor.model.find(id).worldTransform(true).applyToPoint({ x: -10, y: 0, z: 1 }));
    return { x: rect.left + screen.x * scale, y: rect.top + (view.pointer.canvas.height - screen.y) * scale };
  }, id);

/** Selects the marker with a click on its flag, right-clicks it and clicks the context entry. */
async function contextEntry(page, id, entry) {
  const at = await flagOf(page, id);
  await page.mouse.click(at.x, at.y);
  await page.waitForFunction((id) => window.quarn.frame.editor.selection.idList.includes(id), id);
  await page.waitForTimeout(600);
  await page.mouse.click(at.x, at.y, { button: "right" });
  await page.click(`.popup-menu [data-id="${entry}"]`);
}

export const tests = [
  {
    name: "two highlight markers dropped on the track, one flipped, refreshed from the context menu, draw their band in one undo step; the refresh dialog lists the region as applied",
    async run(page, baseUrl) {
      const errors = await openPlan(page, baseUrl, "signals_oval", readFileSync(SIGNALS_OVAL, "utf8"));
      // Its trains stand still, so that no running vehicle comes between a click and a flag.
      const stops = page.locator(".driveable-stop");
      await stops.first().waitFor();
      for (const stop of await stops.all()) await stop.click();
      await page.waitForFunction(() => window.quarn.trains.trains.every((t) => Math.abs(t.speed ?? 0) < 1e-9));
      // The plan opens in 3-D (it has height); the markers are placed in the plan view.
      await page.click('[class~="2d-button"]');
      await page.waitForFunction(() => window.quarn.frame.editor.kind === "2d");
      const first = middleOf((await pieces(page))[14]);
      await page.mouse.move(first.x, first.y);
      for (let i = 0; i < 8; i++) await page.mouse.wheel(0, -100);
      await page.waitForTimeout(200);
      const run = await pieces(page);
      const button = await page.locator(".multi-option-button.more-annotation-kinds").boundingBox();
      const already = await page.evaluate(() => window.__quarn_state().types.TrackAnnotation ?? 0);
      const dropMarker = async (piece, count) => {
        await page.mouse.move(button.x + button.width / 2, button.y + button.height / 2);
        await page.mouse.down();
        await page.waitForSelector('.popup-menu [data-id="highlight2d"]');
        await page.mouse.up();
        await page.click('.popup-menu [data-id="highlight2d"]');
        const at = middleOf(piece);
        await page.mouse.move(at.x + 20, at.y + 20, { steps: 4 });
        await page.mouse.move(at.x, at.y + 1, { steps: 4 });
        await page.mouse.click(at.x, at.y + 1);
        await page.waitForFunction((n) => window.__quarn_state().types.TrackAnnotation === n && window.__quarn_state().mode !== "dragging_elements", count);
        // Apart from the next click by more than a double click's interval.
        await page.waitForTimeout(600);
      };
      await dropMarker(run[13], already + 1);
      await dropMarker(run[15], already + 2);
      const markers = await page.evaluate(() => window.quarn.frame.editor.model.allElements().filter((e) => e.type === "TrackAnnotation" && e.kind === "highlight2d").map((e) => ({ id: e.id, anchor: e.anchor() })));
      assert.deepEqual(markers.map((m) => m.anchor?.elementId), [run[13].id, run[15].id]);
      const [a, b] = markers;
      // Nearer, so that the flags are larger than the track under them.
      const [ea, eb] = [await flagOf(page, a.id), await flagOf(page, b.id)];
      await page.mouse.move((ea.x + eb.x) / 2, (ea.y + eb.y) / 2);
      for (let i = 0; i < 2; i++) await page.mouse.wheel(0, -100);
      await page.waitForTimeout(200);
      const [fa, fb] = [await flagOf(page, a.id), await flagOf(page, b.id)];
      const clip = { x: Math.min(fa.x, fb.x) - 20, y: Math.min(fa.y, fb.y) - 30, width: Math.abs(fa.x - fb.x) + 40, height: Math.abs(fa.y - fb.y) + 60 };
      const before = await bandPixels(page, clip);
      // Both face one way, the second towards the first; the first turned round faces back: a closed band between them.
      await contextEntry(page, a.id, "flip-direction");
      await page.waitForFunction(([id, address]) => window.quarn.frame.editor.model.find(id).anchor().address !== address, [a.id, a.anchor.address]);
      await page.waitForTimeout(600);
      await contextEntry(page, b.id, "refresh-annotation");
      await page.waitForFunction(() => window.__quarn_state().types.Path === 1);
      const product = await page.evaluate((id) => {
        const { editor } = window.quarn.frame;
        const path = editor.model.allElements().find((e) => e.type === "Path");
        const marker = editor.model.find(id);
        return { ranges: path.parameters.get("ranges", "s"), generated: marker.linkRefs.get("generated")?.target?.eid, id: path.id, layer: editor.layers.get(path.layer)?.alias };
      }, a.id);
      assert.equal(product.generated, product.id);
      assert.equal(product.layer, "annotations");
      // Over the markers' pieces and the one between them.
      assert.deepEqual(product.ranges.split(";").map((range) => range.split("|")[0]).sort(), [run[13].id, run[14].id, run[15].id].sort());
      await page.waitForTimeout(300);
      const after = await bandPixels(page, clip);
      assert.ok(after > before + 200, `the band is drawn (${before} -> ${after} light blue pixels)`);
      // Tools > Track annotations… in the native menu lists the region as applied; Cancel closes it.
      await page.evaluate(() => window.__fakeShell.clickMenu("refreshTrackAnnotations"));
      const row = page.locator(`.annotation-refresh-row[data-id="region:${[a.id, b.id].sort().join(",")}"]`);
      await row.waitFor();
      assert.deepEqual(await row.locator(".annotation-refresh-status").allTextContents(), ["applied"]);
      assert.deepEqual(await row.locator(".annotation-refresh-mouths").allTextContents(), ["2"]);
      await page.locator(".vukla-dialog button", { hasText: "Cancel" }).click();
      // The refresh was one step.
      await page.keyboard.press("Control+z");
      await page.waitForFunction(() => window.__quarn_state().types.Path === undefined);
      assert.deepEqual(errors, []);
    },
  },
];
