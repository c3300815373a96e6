// The element editors and the layers in headless chromium with real input: a
// path drawn with "New Path" is opened by a second click, bent at the middle
// of its segment and its end point dragged, which the saved plan shows as
// one cubic (still one when the path is turned by R or mirrored) and one
// Ctrl+Z takes back; then a layer is added in the "Layers"
// window (Shift+L), the path moved onto it with "Set Layer" (L), the layer
// hidden, and Ctrl+Z shows it again. "New Regular Polygon…" from the context
// menu drops a closed, filled polygon of the asked corners, and the dialog
// starts from those values the next time. A loaded length dimension opened
// by a second click has its end dragged, its line pulled off the measured
// points and its side switched from the context menu, saved as one step;
// "New length dimension" then places another by two clicks; the labels follow
// the length unit chosen in the settings. Deleting two squares linked to a
// third leaves its soft link dangling and removes its hard one. A loaded angle
// dimension opened the same way has its vertex and an arm end dragged and
// "Show radius" ticked in its panel, saved as one step. "New connector line"
// places a connector line by two clicks. The module editor (Shift+M) adds a
// line segment and a connector to a shipped straight, makes it drivable,
// shows the change in its diffs and saves the module into the user's library;
// a framed picture opened by a second click is scaled by a measured length
// ("Start measuring", two clicks, "Target length", "Apply scale"), and a sign
// of the shape library becomes paths by "Convert to path".
import assert from "node:assert/strict";
import { canvasBox, drag } from "./mesh_solids.browser.mjs";
import { probe, screenPointOf, startWithHost } from "./page_helpers.mjs";

const PLAN_PATH = "/home/user/plans/edited.qzf";
const DIMENSION_PLAN = "/home/user/plans/dimension.qzf";
const ANGLE_PLAN = "/home/user/plans/angle.qzf";
const ANGLE_TEXT = '<?xml version="1.0" encoding="UTF-8"?>\n<Plan version="5">\n\t<DimensionLine id="2" kind="angle" posA="200,0,0" posB="0,200,0" posM="0,0,0"/>\n\t<Image2d id="4" pos="-400,-200,0" color="#000000" width="200" height="100" line-width="2"/>\n\t<Shape id="6" pos="300,-250,0" ref="ch/traffic-signs/warning" width="120" height="100"/>\n</Plan>\n';
const DIMENSION_TEXT = '<?xml version="1.0" encoding="UTF-8"?>\n<Plan version="5">\n\t<DimensionLine id="1" kind="length" posB="200,0,0"/>\n</Plan>\n';

/** Three squares: the first links to the second softly and to the third hard, each linking back the same way. */
const LINKED_PLAN = "/home/user/plans/linked.qzf";
const square = (id, x, links) =>
  `<Polygon id="${id}" pos="${x},0,0" closed="true" filled="true"><P pos="0,0,0"/><P pos="100,0,0"/><P pos="100,100,0"/><P pos="0,100,0"/>${links}</Polygon>`;
const LINKED_TEXT = `<?xml version="1.0" encoding="UTF-8"?>\n<Plan version="5">${[
  square("1", 0, '<LinkRef id="L2" toElementId="2" toLinkId="s" linkType="soft"/><LinkRef id="L3" toElementId="3" toLinkId="s" linkType="hard"/>'),
  square("2", 200, '<LinkRef id="s" toElementId="1" toLinkId="L2" linkType="soft"/>'),
  square("3", 400, '<LinkRef id="s" toElementId="1" toLinkId="L3" linkType="hard"/>'),
].join("")}</Plan>\n`;

/** Saves the plan (a new plan under PLAN_PATH, a loaded one in its own file) and answers the file's text. */
async function savedPlan(page, path = PLAN_PATH) {
  if (path === PLAN_PATH) await page.evaluate((p) => window.__fakeShell.dialogAnswers.save.push(p), path);
  await page.click(".toolbar-save");
  await page.waitForFunction(() => window.__quarn_state().modified === false);
  return page.evaluate((p) => new TextDecoder().decode(window.__fakeShell.files.files.get(p)), path);
}

const pathOf = (text) => /<Path\b[^>]*\spath="([^"]*)"/.exec(text)?.[1];
const numbers = (data) => (data.match(/-?\d+(\.\d+)?/g) ?? []).map(Number);

/** Draws a straight path from a to b with "New Path": a click, then a double click ends it. */
async function drawPath(page, a, b) {
  await page.click(".mode-path-new");
  await page.mouse.click(a.x, a.y);
  await page.waitForTimeout(600);
  await page.mouse.dblclick(b.x, b.y);
  await page.waitForTimeout(300);
}

/** Loads the plan file (other files beside it: `files`) and opens its element by two clicks at the point of its frame; answers the errors and the client point. */
async function openLoaded(page, baseUrl, path, text, id, local, files = {}) {
  const errors = await startWithHost(page, baseUrl, { ...files, [path]: text });
  await page.evaluate((p) => window.__fakeShell.dialogAnswers.open.push(p), path);
  await page.click(".toolbar-load");
  await page.waitForFunction((name) => document.title.includes(name), /([^/]*)\.qzf$/.exec(path)[1]);
  const at = await screenPointOf(page, id, local);
  await page.mouse.click(at.x, at.y);
  await page.waitForTimeout(700);
  await page.mouse.click(at.x, at.y);
  await page.waitForTimeout(300);
  return { errors, at };
}

async function answerPrompt(page, text) {
  await page.waitForSelector(".prompt-dialog input");
  await page.fill(".prompt-dialog input", text);
  await page.click('.vukla-dialog-footer [data-result="OK"]');
}

export const tests = [
  {
    name: "a drawn path is bent and its end point dragged in the path editor, saved as one cubic, kept as a cubic when turned by R and when mirrored, and taken back by one Ctrl+Z; a new layer takes it through Set Layer and hides it until Ctrl+Z",
    async run(page, baseUrl) {
      const errors = await startWithHost(page, baseUrl, { "/home/user/plans/notes.txt": "" });
      const view = await canvasBox(page);
      const a = { x: view.x - 150, y: view.y };
      const b = { x: view.x + 150, y: view.y };
      await drawPath(page, a, b);
      const drawn = pathOf(await savedPlan(page));
      assert.ok(drawn !== undefined && !/[Cc]/.test(drawn), `a straight path: ${drawn}`);
      // "M x0,y0 H x1" or "M x0,y0 L x1,y1".
      const [x0, y0, x1, y1 = y0] = numbers(drawn);
      // A click selects the path, a second one opens its editor.
      await page.mouse.click(view.x, view.y);
      await page.waitForTimeout(700);
      await page.mouse.click(view.x, view.y);
      await page.waitForTimeout(300);
      assert.equal((await page.evaluate(() => window.__quarn_state())).mode, "path-editor");
      await drag(page, { x: view.x, y: view.y }, { x: view.x, y: view.y - 60 });
      await drag(page, b, { x: b.x + 40, y: b.y + 40 });
      await page.keyboard.press("Escape");
      await page.waitForTimeout(300);
      const editedPlan = await savedPlan(page);
      const edited = pathOf(editedPlan);
      assert.match(edited, /[Cc]/, `the bent segment is a cubic: ${edited}`);
      const values = numbers(edited);
      const end = values.slice(-2);
      assert.deepEqual(values.slice(0, 2), [x0, y0], "the start stays");
      assert.ok(end[0] > x1 && Math.abs(end[1] - y1) > 1, `the end moved right and off the line: ${end} from ${[x1, y1]}`);
      assert.ok(values.every(Number.isFinite), edited);
      // Turned by R and Shift+Right, the path keeps its cubic (it is not flattened to a polyline).
      await page.keyboard.press("r");
      assert.equal((await page.evaluate(() => window.__quarn_state())).mode, "rotation");
      await page.keyboard.press("Shift+ArrowRight");
      await page.keyboard.press("Escape");
      const turnedPlan = await savedPlan(page);
      const turned = pathOf(turnedPlan);
      assert.equal(turned.replace(/[^A-Za-z]/g, ""), edited.replace(/[^A-Za-z]/g, ""), `the turned path has the same commands: ${turned} from ${edited}`);
      assert.notEqual(/<Path\b[^>]*>/.exec(turnedPlan)[0], /<Path\b[^>]*>/.exec(editedPlan)[0], "and it was turned");
      await page.keyboard.press("Control+z");
      assert.equal(pathOf(await savedPlan(page)), edited, "Ctrl+Z takes the turn back");
      // Mirrored (Edit > Mirror horizontally), its points change and its cubic stays.
      await page.mouse.click(view.x, view.y);
      await page.keyboard.press("Control+a");
      await page.evaluate(() => window.__fakeShell.clickMenu("mirrorHorizontal"));
      await page.waitForTimeout(300);
      const mirrored = pathOf(await savedPlan(page));
      assert.equal(mirrored.replace(/[^A-Za-z]/g, ""), edited.replace(/[^A-Za-z]/g, ""), `the mirrored path has the same commands: ${mirrored} from ${edited}`);
      assert.notEqual(mirrored, edited, "and mirrored points");
      await page.keyboard.press("Control+z");
      assert.equal(pathOf(await savedPlan(page)), edited, "Ctrl+Z takes the mirror back");
      await page.keyboard.press("Control+z");
      assert.equal(pathOf(await savedPlan(page)), drawn, "one Ctrl+Z takes the whole edit back");

      // Layers: Shift+L opens the window; "Add Layer" asks for the name.
      await page.mouse.click(view.x + view.width * 0.4, view.y + view.height * 0.4);
      await page.keyboard.press("Shift+L");
      await page.waitForSelector(".layers-tool");
      await page.click(".layers-tool .add-layer");
      await answerPrompt(page, "Scenery");
      await page.waitForSelector('.layer-row[data-layer="1"]');
      await page.mouse.click(view.x, view.y);
      await page.waitForTimeout(300);
      await page.keyboard.press("l");
      await page.waitForSelector(".set-layer-dialog .layer-choice");
      await page.selectOption(".set-layer-dialog .layer-choice", "1");
      await page.click('.vukla-dialog-footer [data-result="OK"]');
      const moved = await savedPlan(page);
      assert.match(/<Path\b[^>]*>/.exec(moved)[0], /\slayer="1"/, "the path is on the new layer");
      assert.match(moved, /<Layer name="1" alias="Scenery" mode="3"/);
      await page.click('.layer-row[data-layer="1"] .layer-visible input');
      assert.match(await savedPlan(page), /<Layer name="1" alias="Scenery" mode="0"/, "hidden");
      await page.mouse.click(view.x + view.width * 0.4, view.y + view.height * 0.4);
      await page.keyboard.press("Control+z");
      const shown = await savedPlan(page);
      assert.match(shown, /<Layer name="1" alias="Scenery" mode="3"/, "one Ctrl+Z shows the layer again");
      assert.match(/<Path\b[^>]*>/.exec(shown)[0], /\slayer="1"/, "and the path stays on it");
      assert.equal(await page.locator('.layer-row[data-layer="1"] .layer-visible input').isChecked(), true, "the window follows");
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "New Regular Polygon… from the context menu drops a closed, filled polygon of the corners asked, and the dialog remembers them",
    async run(page, baseUrl) {
      const errors = await startWithHost(page, baseUrl, { "/home/user/plans/notes.txt": "" });
      const view = await canvasBox(page);
      const openDialog = async () => {
        await page.mouse.click(view.x - 200, view.y - 150, { button: "right" });
        await page.locator(".popup-menu-entry", { hasText: "New Regular Polygon…" }).click();
        await page.waitForSelector(".regular-polygon-dialog");
      };
      await openDialog();
      assert.equal(await page.inputValue(".regular-polygon-corners"), "16");
      await page.fill(".regular-polygon-radius", "80");
      await page.fill(".regular-polygon-corners", "5");
      await page.click('.vukla-dialog-footer [data-result="OK"]');
      await page.mouse.move(view.x + 20, view.y + 10, { steps: 4 });
      await page.mouse.move(view.x, view.y, { steps: 4 });
      await page.mouse.click(view.x, view.y);
      await page.waitForTimeout(200);
      const polygon = /<Polygon\b[^>]*>[\s\S]*?<\/Polygon>/.exec(await savedPlan(page))?.[0] ?? "";
      assert.match(polygon, /closed="true"/);
      assert.match(polygon, /filled="true"/);
      assert.equal((polygon.match(/<P\b/g) ?? []).length, 5, polygon);
      await openDialog();
      assert.equal(await page.inputValue(".regular-polygon-corners"), "5", "the last corners come back");
      assert.equal(await page.inputValue(".regular-polygon-radius"), "80");
      await page.keyboard.press("Escape");
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "a loaded length dimension opened by a second click: its end dragged, its line pulled off and its side switched, saved as one step; two clicks place a new one; labels follow the length unit; deleting linked squares keeps a soft link dangling",
    async run(page, baseUrl) {
      // The dimension line stands 12 units (gap 2 and extension 10) off the measured points.
      const { errors } = await openLoaded(page, baseUrl, DIMENSION_PLAN, DIMENSION_TEXT, "1", { x: 100, y: 12, z: 0 }, { [LINKED_PLAN]: LINKED_TEXT });
      assert.equal((await page.evaluate(() => window.__quarn_state())).mode, "length-dimension-editor");
      const b = await screenPointOf(page, "1", { x: 200, y: 0, z: 0 });
      const further = await screenPointOf(page, "1", { x: 300, y: 0, z: 0 });
      await drag(page, b, further);
      const middle = await screenPointOf(page, "1", { x: 150, y: 12, z: 0 });
      const pulled = await screenPointOf(page, "1", { x: 150, y: 60, z: 0 });
      await drag(page, middle, pulled);
      await page.mouse.click(pulled.x, pulled.y, { button: "right" });
      await page.locator(".popup-menu-entry", { hasText: "Switch dimension side" }).click();
      await page.keyboard.press("Escape");
      await page.waitForTimeout(300);
      const saved = await savedPlan(page, DIMENSION_PLAN);
      const element = /<DimensionLine\b[\s\S]*?(\/>|<\/DimensionLine>)/.exec(saved)?.[0] ?? "";
      const point = (name) => numbers(new RegExp(`${name}="([^"]*)"`).exec(element)?.[1] ?? "");
      const [ax] = point("posA");
      assert.ok(Math.abs(ax - 300) < 15, `the dragged end, now a after the switch: ${element}`);
      assert.equal(/posB="/.test(element), false, `b is the start again: ${element}`);
      const extension = Number(/extensionLength"? value="([^"]*)"/.exec(element)?.[1] ?? /extensionLength="([^"]*)"/.exec(element)?.[1]);
      assert.ok(extension > 30 && extension < 60, `the line pulled off: ${element}`);
      await page.keyboard.press("Control+z");
      assert.match(await savedPlan(page, DIMENSION_PLAN), /<DimensionLine id="1" kind="length" posB="200,0,0"/, "one Ctrl+Z takes the edit back");
      // "New length dimension" places one by two clicks.
      const start = await screenPointOf(page, "1", { x: 0, y: -50, z: 0 });
      const end = await screenPointOf(page, "1", { x: 200, y: -50, z: 0 });
      await page.mouse.click(start.x, start.y, { button: "right" });
      await page.locator(".popup-menu-entry", { hasText: "New length dimension" }).click();
      await page.mouse.click(start.x, start.y);
      await page.mouse.move(end.x, end.y, { steps: 4 });
      await page.mouse.click(end.x, end.y);
      await page.waitForTimeout(200);
      const placed = [...(await savedPlan(page, DIMENSION_PLAN)).matchAll(/<DimensionLine\b[^>]*>/g)].map((m) => m[0]);
      assert.equal(placed.length, 2, placed.join("\n"));
      assert.match(placed[1], /kind="length"/);
      const [sx, sy, , ex, ey] = [...numbers(/posA="([^"]*)"/.exec(placed[1])?.[1] ?? ""), ...numbers(/posB="([^"]*)"/.exec(placed[1])?.[1] ?? "")];
      assert.ok(Math.abs(ex - sx - 200) < 15 && Math.abs(sy + 50) < 15 && Math.abs(ey + 50) < 15, placed[1]);
      // The unit for length in the settings: the labels are drawn in it at once, and in millimetres again after.
      const label = await screenPointOf(page, "1", { x: 100, y: 12, z: 0 });
      const labelPicture = () => page.screenshot({ clip: { x: label.x - 70, y: label.y - 20, width: 140, height: 40 } });
      const chooseUnit = async (unit) => {
        await page.click(".plan-area canvas", { position: { x: 30, y: 30 } });
        await page.keyboard.press("Control+,");
        await page.waitForSelector(".settings-dialog");
        await page.fill(".settings-search", "unit for length");
        await page.selectOption('.setting-row[data-setting="defaultLengthUnit"] select', unit);
        await page.click('.vukla-dialog-footer [data-result="OK"]');
        await page.waitForSelector(".settings-dialog", { state: "detached" });
        await page.waitForTimeout(300);
      };
      await page.click(".plan-area canvas", { position: { x: 30, y: 30 } });
      await page.waitForTimeout(300);
      const inMillimetres = await labelPicture();
      await chooseUnit("in");
      const inInches = await labelPicture();
      assert.ok(!inInches.equals(inMillimetres), "the label was drawn again in inches");
      await chooseUnit("mm");
      assert.ok((await labelPicture()).equals(inMillimetres), "and in millimetres again");
      // Deleting two polygons linked to a third: its soft link to one stays (dangling), its hard link to the other goes.
      await page.evaluate((p) => window.__fakeShell.dialogAnswers.open.push(p), LINKED_PLAN);
      await page.click(".toolbar-load");
      await page.waitForFunction(() => document.title.includes("linked"));
      for (const [id, keys] of [["2", []], ["3", ["Control"]]]) {
        const inside = await screenPointOf(page, id, { x: 50, y: 50, z: 0 });
        for (const key of keys) await page.keyboard.down(key);
        await page.mouse.click(inside.x, inside.y);
        for (const key of keys) await page.keyboard.up(key);
        await page.waitForTimeout(300);
      }
      assert.equal((await page.evaluate(() => window.__quarn_state())).selectionCount, 2);
      await page.keyboard.press("Delete");
      const kept = await savedPlan(page, LINKED_PLAN);
      assert.doesNotMatch(kept, /<Polygon id="[23]"/, kept);
      const survivor = /<Polygon id="1"[\s\S]*?<\/Polygon>/.exec(kept)?.[0] ?? "";
      assert.match(survivor, /<LinkRef id="L2" toElementId="2" toLinkId="s" linkType="soft"\/>/, survivor);
      assert.doesNotMatch(survivor, /L3/, survivor);
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "a loaded angle dimension opened by a second click: its vertex and an arm end dragged and its radius shown from the panel, saved as one step; a picture beside it scaled by a measured length; a sign shape converted to paths",
    async run(page, baseUrl) {
      const { errors, at: arm } = await openLoaded(page, baseUrl, ANGLE_PLAN, ANGLE_TEXT, "2", { x: 120, y: 0, z: 0 });
      assert.equal((await page.evaluate(() => window.__quarn_state())).mode, "angle-dimension-editor");
      await drag(page, await screenPointOf(page, "2", { x: 0, y: 0, z: 0 }), await screenPointOf(page, "2", { x: -60, y: -40, z: 0 }));
      await drag(page, await screenPointOf(page, "2", { x: 0, y: 200, z: 0 }), await screenPointOf(page, "2", { x: -150, y: 150, z: 0 }));
      await page.locator(".angle-dimension-editor-show-radius").click();
      await page.mouse.move(arm.x, arm.y + 200);
      await page.keyboard.press("Escape");
      await page.waitForTimeout(300);
      const saved = await savedPlan(page, ANGLE_PLAN);
      const element = /<DimensionLine\b[\s\S]*?(\/>|<\/DimensionLine>)/.exec(saved)?.[0] ?? "";
      const point = (name) => numbers(new RegExp(`${name}="([^"]*)"`).exec(element)?.[1] ?? "");
      const [mx, my] = point("posM");
      const [bx, by] = point("posB");
      assert.ok(Math.abs(mx + 60) < 10 && Math.abs(my + 40) < 10, `the vertex moved: ${element}`);
      assert.ok(Math.abs(bx + 150) < 10 && Math.abs(by - 150) < 10, `the arm end moved: ${element}`);
      assert.deepEqual(point("posA"), [200, 0, 0], element);
      assert.match(element, /showRadius"?[^>]*?true/, `the radius shown: ${element}`);
      await page.keyboard.press("Control+z");
      assert.match(await savedPlan(page, ANGLE_PLAN), /<DimensionLine id="2" kind="angle" posA="200,0,0" posB="0,200,0" posM="0,0,0"\/>/, "one Ctrl+Z takes the edit back");
      await scalePicture(page);
      // The warning sign beside them: "Convert to path" from the context menu replaces it by its parts as paths.
      const sign = await screenPointOf(page, "6", { x: 60, y: 40, z: 0 });
      await page.mouse.click(sign.x, sign.y);
      await page.waitForTimeout(300);
      await page.mouse.click(sign.x, sign.y, { button: "right" });
      await page.locator(".popup-menu-entry", { hasText: "Convert to path" }).click();
      const converted = await savedPlan(page, ANGLE_PLAN);
      assert.doesNotMatch(converted, /<Shape\b/, converted);
      assert.ok((converted.match(/<Path\b/g) ?? []).length >= 2, converted);
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "New connector line places a connector line by two clicks, New polyline a polygon by clicks and a double click, each one step taken back by Ctrl+Z; the module editor (Shift+M) edits a shipped straight, adds a switch, shows both diffs and saves the module into the library",
    async run(page, baseUrl) {
      const errors = await startWithHost(page, baseUrl, { "/home/user/plans/notes.txt": "" });
      const view = await canvasBox(page);
      const start = { x: view.x - 120, y: view.y + 40 };
      const end = { x: view.x + 120, y: view.y - 40 };
      await page.mouse.click(start.x, start.y, { button: "right" });
      await page.locator(".popup-menu-entry", { hasText: "New connector line" }).click();
      await page.mouse.click(start.x, start.y);
      await page.mouse.move(end.x, end.y, { steps: 4 });
      await page.mouse.click(end.x, end.y);
      await page.waitForTimeout(200);
      const saved = await savedPlan(page);
      const line = /<ConnectorLine\b[^>]*>/.exec(saved)?.[0] ?? "";
      const [x0, y0, x1, y1] = numbers(/\spath="([^"]*)"/.exec(line)?.[1] ?? "");
      assert.ok(x1 - x0 > 100 && y1 - y0 > 30, `a line from lower left to upper right: ${line}`);
      await page.keyboard.press("Control+z");
      assert.equal(/<ConnectorLine\b/.test(await savedPlan(page)), false, "one Ctrl+Z takes the line back");

      // "New polyline": two clicks and a double click draw a polygon of three points in one step.
      await page.click(".mode-polyline-new");
      await page.mouse.click(start.x, start.y);
      await page.waitForTimeout(600);
      await page.mouse.click(end.x, start.y);
      await page.waitForTimeout(600);
      await page.mouse.dblclick(end.x, end.y);
      await page.waitForTimeout(300);
      assert.equal((await probe(page)).types.Polygon, 1);
      const polygon = /<Polygon\b[\s\S]*?<\/Polygon>/.exec(await savedPlan(page))?.[0] ?? "";
      assert.equal(polygon.match(/<P\b/g)?.length, 3, polygon);
      await page.keyboard.press("Control+z");
      assert.equal((await probe(page)).types.Polygon, undefined, "one Ctrl+Z takes the polygon back");
      await editModule(page);
      assert.deepEqual(errors, []);
    },
  },
];

/** The framed picture (id 4) of the angle plan opened by a second click: 40 units on it measured and made 100 with "Apply scale", saved as one step. */
async function scalePicture(page) {
  const inside = await screenPointOf(page, "4", { x: 100, y: 50, z: 0 });
  await page.mouse.click(inside.x, inside.y);
  await page.waitForTimeout(700);
  await page.mouse.click(inside.x, inside.y);
  await page.waitForTimeout(300);
  assert.equal((await page.evaluate(() => window.__quarn_state())).mode, "image2d-editor");
  await page.click(".image2d-editor-start-measuring");
  for (const x of [60, 100]) {
    const at = await screenPointOf(page, "4", { x, y: 50, z: 0 });
    await page.mouse.click(at.x, at.y);
    await page.waitForTimeout(150);
  }
  const measured = Number(/^Measured: ([\d.]+)$/.exec(await page.textContent(".image2d-editor-status"))?.[1]);
  assert.ok(Math.abs(measured - 40) < 2, `measured about 40: ${measured}`);
  await page.fill(".image2d-editor-target-length input", "100");
  await page.press(".image2d-editor-target-length input", "Enter");
  await page.click(".image2d-editor-apply-scale");
  await page.keyboard.press("Escape");
  await page.waitForTimeout(300);
  const saved = await savedPlan(page, ANGLE_PLAN);
  const width = Number(/<Image2d\b[^>]*\swidth="([^"]*)"/.exec(saved)?.[1]);
  assert.ok(Math.abs(width - 200 * (100 / measured)) < 1, `the picture was scaled by target / measured: ${saved}`);
  await page.keyboard.press("Control+z");
  assert.match(await savedPlan(page, ANGLE_PLAN), /<Image2d id="4"[^>]*\swidth="200" height="100"/, "one Ctrl+Z takes the scaling back");
}

/** Fills a number dialog of the module editor (fields by class) and confirms it. */
async function fillNumbers(page, values) {
  for (const [field, value] of Object.entries(values)) await page.fill(`.${field}`, value);
  await page.click('.vukla-dialog-footer [data-result="OK"]');
  await page.waitForSelector(`.${Object.keys(values)[0]}`, { state: "detached" });
}

/**
 * The module editor (Shift+M): a straight of the shipped library gets a second
 * line segment and a connector near its end (moved onto it in its fields,
 * the move undone and redone),
 * is made drivable (a second route),
 * the textual and structural diffs show the new connector; a new left switch
 * is added (keeping the straight's change) with its two settings, and on
 * closing the module is saved into the user's library.
 */
async function editModule(page) {
  await page.click(".plan-area canvas", { position: { x: 30, y: 30 } });
  await page.keyboard.press("Shift+M");
  await page.waitForSelector(".module-editor");
  await page.selectOption(".module-editor-module", "Quillmore H0");
  await page.waitForSelector(".module-editor-rail-list option");
  await page.selectOption(".module-editor-rail-list", "QH 2230 Straight 230 mm");
  await page.waitForSelector(".module-editor-make-drivable");
  await page.click(".module-editor-add-line");
  await fillNumbers(page, { "new-line-segment-length": "100" });
  await page.click(".module-editor-add-connector");
  await fillNumbers(page, { "new-connector-x": "100", "new-connector-y": "5", "new-connector-angle": "0" });
  // Placed 5 off the segment's end, the connector is moved onto it in its fields.
  await page.selectOption(".module-editor-elements", { label: "c2 (100, 5) 0°" });
  await page.fill(".module-editor-property-y input", "0");
  await page.press(".module-editor-property-y input", "Enter");
  // Undo takes the move back, Redo makes it again.
  const connectorText = async () => (await page.locator(".module-editor-elements option").allTextContents()).find((text) => text.startsWith("c2"));
  await page.click(".module-editor-undo");
  assert.equal(await connectorText(), "c2 (100, 5) 0°");
  await page.click(".module-editor-redo");
  assert.equal(await connectorText(), "c2 (100, 0) 0°");
  await page.click(".module-editor-make-drivable");
  const listed = await page.locator(".module-editor-elements option").allTextContents();
  assert.ok(listed.some((text) => text.startsWith("c2 (100, 0) 0°")), listed.join(" | "));
  await page.click(".module-editor-diff");
  await page.click(".module-diff-tab-textual");
  const inserted = await page.locator(".module-diff-textual .diff-line-insert").allTextContents();
  assert.ok(inserted.some((line) => line.includes('name="c2"')) && inserted.some((line) => line.includes('name="p1"')), inserted.join("\n"));
  await page.click(".module-diff-tab-structural");
  assert.equal(await page.locator(".module-diff-status").textContent(), "XML successfully parsed");
  assert.ok((await page.locator(".structural-diff-added .structural-diff-line").allTextContents()).some((line) => line.includes('name="c2"')));
  await page.click('.module-diff-dialog >> xpath=ancestor::*[contains(@class,"vukla-dialog")]//*[@data-result="CLOSE"]');
  await page.waitForSelector(".module-diff-dialog", { state: "detached" });
  // A new left switch: OK waits for a new id; leaving the edited straight keeps its changes.
  await page.click(".module-editor-add-rail");
  const ok = page.locator('.new-rail-dialog >> xpath=ancestor::*[contains(@class,"vukla-dialog")]//*[@data-result="OK"]');
  await page.fill(".new-rail-id input", "QH 2230 Straight 230 mm");
  assert.equal(await ok.isDisabled(), true, "an id in use is refused");
  await page.fill(".new-rail-id input", "My switch");
  await page.selectOption(".new-rail-kind select", "switch");
  await page.fill(".new-rail-radius input", "400");
  await page.fill(".new-rail-angle input", "15");
  await ok.click();
  await page.waitForSelector(".module-editor-changes");
  await page.click('.module-editor-changes >> xpath=ancestor::*[contains(@class,"vukla-dialog")]//*[@data-result="OK"]');
  await page.waitForSelector(".module-editor-changes", { state: "detached" });
  assert.deepEqual(await page.locator(".module-editor-setting-list option").allTextContents(), ["s0", "s1"]);
  assert.equal(await page.locator(".module-editor-rail-list").inputValue(), "My switch");
  // Closing asks to save the module.
  await page.click('.module-editor >> xpath=ancestor::*[contains(@class,"vukla-dialog")]//*[@data-result="CLOSE"]');
  await page.click('.vukla-dialog-footer [data-result="YES"]');
  await page.waitForSelector(".module-editor", { state: "detached" });
  const stored = await page.evaluate(() => [...window.__fakeShell.files.files].filter(([path]) => /\.qzf$/.test(path) && !path.startsWith("/home/user/plans/")).map(([path, bytes]) => [path, new TextDecoder("latin1").decode(bytes)]));
  assert.equal(stored.length, 1, stored.map(([path]) => path).join(", "));
  assert.match(stored[0][1], /<Rail name="QH 2230 Straight 230 mm"[\s\S]*?<Connector name="c2" pos="100,0,0"\/>/, stored[0][1].slice(0, 1500));
  assert.match(stored[0][1], /<Rail name="My switch" kind="switch" subtype="left"[\s\S]*?<Setting name="s1">/);
}
