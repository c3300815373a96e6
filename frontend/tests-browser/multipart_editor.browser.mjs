// The multipart editor in chromium, with real input only: two shapes united
// with "+" are opened by a second click; the "Parts" tree lists the body and
// both parts with their role icons; the ortho views move the current part by
// its marker, undone inside the editor; "Duplicate" adds a part that Ctrl+Z
// takes back inside the editor; a double click renames a part, and its
// duplicate is labelled "… copy"; a click on
// the second shape in the view makes it current, and "Take out" moves it out
// of the union, which is left with one part and gives way to it. The whole
// edit is one undo step of the plan. A box with a chimney installed opens the
// editor as its fallback: the chimney's parameters show in its panel,
// "Details…" opens the chimney's own editor and Escape comes back to the
// parts, and the chimney taken out stands on its own again; the chimney's
// width handle shows in the view, and its drag is one step of the editor. A
// lofted body in a union, once the union's answer is in, opens the editor by
// a second click on the loft and shows its station list: a roof height typed
// into it is one step of the editor that Ctrl+Z, pressed straight after, takes back.
import assert from "node:assert/strict";
import { addObject, canvasBox, drag, findCursorChange, insertBox, insertSphere } from "./mesh_solids.browser.mjs";
import { markerCentres } from "./loft_ortho_views.browser.mjs";
import { probe, startPage, startPageWithConsole } from "./page_helpers.mjs";

/** The tree's entries: id, role icon and name. */
const entries = (page) =>
  page.locator(".multipart-entry").evaluateAll((rows) => rows.map((row) => [row.dataset.entry, row.querySelector(".multipart-role").textContent, row.querySelector(".multipart-name").textContent]));

const currentEntry = (page) => page.locator(".multipart-entry.selected").getAttribute("data-entry");

/** A box with a chimney installed into it, opened in the multipart editor from the plan view; answers where the chimney was dropped. */
async function openChimneyHost(page) {
  const view = await canvasBox(page);
  const centre = { x: view.x, y: view.y };
  await insertBox(page, { sizeX: 20000, sizeY: 20000, sizeZ: 4000 }, centre);
  await addObject(page, "Add Chimney…", centre, 600);
  const away = { x: centre.x + 100, y: centre.y + 60 };
  await page.keyboard.down("Control");
  await page.mouse.click(away.x, away.y);
  await page.keyboard.up("Control");
  await page.waitForTimeout(300);
  assert.equal((await probe(page)).selectionCount, 2);
  await page.mouse.click(away.x, away.y, { button: "right" });
  await page.locator(".popup-menu-entry", { hasText: "Install selected elements into host" }).click();
  await page.waitForTimeout(300);
  assert.deepEqual([(await probe(page)).types.ParamChimney ?? 0], [0]);

  // The box: selected with a click away from the chimney, opened with a second one.
  await openPartsEditorAt(page, { x: centre.x + 250, y: centre.y + 250 }, away);
  return centre;
}

/** Clears the selection with a click at `clear`, selects what is at `at` with a click and opens its parts editor with a second one. */
async function openPartsEditorAt(page, clear, at) {
  await page.mouse.click(clear.x, clear.y);
  await page.waitForTimeout(600);
  await page.mouse.click(at.x, at.y);
  await page.waitForTimeout(700);
  await page.mouse.click(at.x, at.y);
  await page.waitForTimeout(400);
  assert.equal((await probe(page)).mode, "multipart-editor");
}

export const tests = [
  {
    name: "the multipart editor of a union: its parts tree, a duplicate undone inside it, a rename, a part picked in the view and taken out, all one undo step",
    async run(page, baseUrl) {
      const errors = await startPage(page, baseUrl);
      const view = await canvasBox(page);
      const centre = { x: view.x, y: view.y };
      await insertSphere(page, 5000, centre);
      await drag(page, centre, { x: centre.x - 70, y: centre.y });
      await insertSphere(page, 5000, centre, { overlapping: true });
      await page.mouse.click(centre.x - 130, centre.y);
      await page.keyboard.down("Control");
      await page.mouse.click(centre.x + 80, centre.y);
      await page.keyboard.up("Control");
      await page.waitForTimeout(300);
      await page.keyboard.press("+");
      let state = await probe(page);
      assert.deepEqual([state.types.CsgNode, state.types.SolidPrimitive ?? 0], [1, 0]);

      // A click selects the union, a second click opens its editor.
      await page.mouse.click(centre.x + 250, centre.y + 200);
      await page.waitForTimeout(600);
      await page.mouse.click(centre.x - 130, centre.y);
      await page.waitForTimeout(700);
      await page.mouse.click(centre.x - 130, centre.y);
      await page.waitForTimeout(400);
      assert.equal((await probe(page)).mode, "multipart-editor");
      const list = await entries(page);
      assert.deepEqual(list.map(([id, icon]) => [id, icon]), [["body", ""], ["body/0", "+"], ["body/1", "+"]]);
      assert.match(list[0][2], /Union/);
      assert.equal(await currentEntry(page), "body/0");
      assert.equal(await page.getByRole("button", { name: "Move up" }).isDisabled(), true);

      // "Duplicate" adds a part after the current one; Ctrl+Z inside the editor takes it back and the editor stays.
      await page.getByRole("button", { name: "Duplicate" }).click();
      await page.waitForTimeout(300);
      assert.equal((await entries(page)).length, 4);
      assert.equal(await currentEntry(page), "body/1");
      await page.keyboard.press("Control+z");
      await page.waitForTimeout(300);
      assert.equal((await entries(page)).length, 3);
      assert.equal((await probe(page)).mode, "multipart-editor");

      // A double click on the first part's entry renames it.
      await page.locator('.multipart-entry[data-entry="body/0"]').dblclick();
      await page.keyboard.press("Control+a");
      await page.keyboard.type("  Roof ");
      await page.keyboard.press("Enter");
      await page.waitForTimeout(300);
      assert.match((await entries(page))[1][2], /^Roof \(/);
      // Its duplicate is labelled "Roof copy"; Ctrl+Z takes it back.
      await page.getByRole("button", { name: "Duplicate" }).click();
      await page.waitForTimeout(300);
      assert.match((await entries(page))[2][2], /^Roof copy \(/);
      await page.keyboard.press("Control+z");
      await page.waitForTimeout(300);
      assert.equal((await entries(page)).length, 3);
      await page.locator('.multipart-entry[data-entry="body/0"]').click();

      // The ortho views show the parts' boxes and the current part's move marker; dragged in the top view it
      // moves the part, one step that Ctrl+Z takes back inside the editor.
      await page.getByRole("button", { name: "Ortho views" }).click();
      await page.waitForTimeout(300);
      assert.equal(await page.locator("#multipart-ortho-views canvas.ortho-view").count(), 3);
      const [marker] = await markerCentres(page, "top", "multipart-ortho-views");
      assert.ok(marker, "the move marker in the top view");
      await page.mouse.move(marker.x, marker.y);
      await page.mouse.down();
      await page.mouse.move(marker.x + 30, marker.y, { steps: 6 });
      await page.mouse.up();
      // Off the marker, so that it is drawn in its own colour again.
      await page.mouse.move(marker.x + 30, marker.y + 60);
      await page.waitForTimeout(300);
      const [moved] = await markerCentres(page, "top", "multipart-ortho-views");
      assert.ok(moved.x > marker.x + 10, `marker from ${marker.x} to ${moved.x}`);
      await page.keyboard.press("Control+z");
      await page.waitForTimeout(300);
      const [back] = await markerCentres(page, "top", "multipart-ortho-views");
      assert.ok(Math.abs(back.x - marker.x) < 2, `marker back at ${back.x}, was ${marker.x}`);
      await page.locator("#multipart-ortho-views .tool-window-close").click();

      // A click on the second shape, away from the first, makes it current.
      await page.mouse.click(centre.x + 80, centre.y);
      await page.waitForTimeout(300);
      assert.equal(await currentEntry(page), "body/1");
      assert.equal((await probe(page)).mode, "multipart-editor");
      assert.equal(await page.getByRole("button", { name: "Move down" }).isDisabled(), true);

      // Taking it out leaves the union with one part, which takes its place: the editor ends.
      await page.getByRole("button", { name: "Take out" }).click();
      await page.waitForTimeout(500);
      state = await probe(page);
      assert.notEqual(state.mode, "multipart-editor");
      assert.deepEqual([state.types.CsgNode ?? 0, state.types.SolidPrimitive, state.selectionCount], [0, 2, 1]);

      // One undo step gives the union back as it was before the editor opened; the next one takes back the "+"
      // (with the editor's steps kept apart, it would take back the rename instead).
      const counts = async () => {
        const { types } = await probe(page);
        return [types.CsgNode ?? 0, types.SolidPrimitive ?? 0];
      };
      await page.keyboard.press("Control+z");
      await page.waitForTimeout(400);
      assert.deepEqual(await counts(), [1, 0]);
      await page.keyboard.press("Control+z");
      await page.waitForTimeout(400);
      assert.deepEqual(await counts(), [0, 2]);
      await page.keyboard.press("Control+y");
      await page.keyboard.press("Control+y");
      await page.waitForTimeout(400);
      assert.deepEqual(await counts(), [0, 2]);
      assert.equal((await probe(page)).canRedo, false);
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "a box with a chimney installed opens the multipart editor: the chimney's parameters, \"Details…\" and back with Escape, then taken out in one undo step",
    async run(page, baseUrl) {
      const errors = await startPage(page, baseUrl);
      await openChimneyHost(page);
      assert.deepEqual((await entries(page)).map(([id]) => id), ["body", "body/0"]);
      assert.equal(await currentEntry(page), "body/0");
      assert.ok((await page.locator('.multipart-part .parameter-editor [data-parameter="height"]').count()) > 0, "the chimney's parameter rows");

      // "Details…" opens the chimney's own editor; Escape comes back to the parts.
      await page.getByRole("button", { name: "Details…" }).click();
      await page.waitForTimeout(400);
      assert.equal((await probe(page)).mode, "parametric-editor");
      await page.keyboard.press("Escape");
      await page.waitForTimeout(500);
      assert.equal((await probe(page)).mode, "multipart-editor");
      assert.equal(await currentEntry(page), "body/0");

      // Taken out, the chimney stands on its own; the box is left without parts and the editor ends.
      await page.getByRole("button", { name: "Take out" }).click();
      await page.waitForTimeout(500);
      let state = await probe(page);
      assert.notEqual(state.mode, "multipart-editor");
      assert.deepEqual([state.types.SolidPrimitive, state.types.ParamChimney], [1, 1]);
      await page.keyboard.press("Control+z");
      await page.waitForTimeout(400);
      state = await probe(page);
      assert.deepEqual([state.types.SolidPrimitive, state.types.ParamChimney ?? 0], [1, 0]);
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "the multipart editor shows the current chimney's handles in the view: a handle dragged is one step of the editor that Ctrl+Z takes back inside it",
    async run(page, baseUrl) {
      const errors = await startPage(page, baseUrl);
      const chimney = await openChimneyHost(page);
      assert.equal(await currentEntry(page), "body/0");
      const values = () => page.locator(".multipart-part .parameter-editor input").evaluateAll((inputs) => inputs.map((input) => input.value));
      const before = await values();
      // The width handle sits on the chimney's right edge, half-way along it (the chimney is 16 px wide at the view's zoom).
      const handle = { x: chimney.x + 15, y: chimney.y };
      await drag(page, handle, { x: handle.x + 30, y: handle.y });
      await page.waitForTimeout(300);
      assert.equal((await probe(page)).mode, "multipart-editor");
      const dragged = await values();
      assert.notDeepEqual(dragged, before);
      assert.equal(dragged.filter((value, i) => value !== before[i]).length, 1, `${before} -> ${dragged}`);
      await page.keyboard.press("Control+z");
      await page.waitForTimeout(400);
      assert.equal((await probe(page)).mode, "multipart-editor");
      assert.deepEqual(await values(), before);
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "a lofted body in a union opens the multipart editor by a second click on it and shows its station list: a roof height typed there is one step that Ctrl+Z, pressed straight after, takes back inside the editor",
    async run(page, baseUrl) {
      const { lines, errors } = await startPageWithConsole(page, baseUrl);
      const view = await canvasBox(page);
      const centre = { x: view.x, y: view.y };
      await addObject(page, "Add Body…", centre);
      const sphereAt = { x: centre.x - 150, y: centre.y };
      await insertSphere(page, 5000, sphereAt);
      await page.keyboard.down("Control");
      await page.mouse.click(centre.x, centre.y);
      await page.keyboard.up("Control");
      await page.waitForTimeout(300);
      assert.equal((await probe(page)).selectionCount, 2);
      await page.keyboard.press("+");
      await page.waitForTimeout(300);
      assert.equal((await probe(page)).types.CsgNode, 1);
      // Until the union's answer is in, its draft shows the sphere alone; then the loft is part of it,
      // selected by a click on it and opened by a second one.
      while (!lines.some((line) => line.startsWith("Mesh op kinds: union 1"))) await page.waitForTimeout(100);
      await openPartsEditorAt(page, { x: centre.x + 250, y: centre.y + 200 }, { x: centre.x + 40, y: centre.y });

      // The loft's entry: its part panel holds the station list below its parameters.
      const rows = page.locator(".multipart-part .loft-editor-row");
      for (const id of ["body/0", "body/1"]) {
        await page.locator(`.multipart-entry[data-entry="${id}"]`).click();
        await page.waitForTimeout(200);
        if ((await rows.count()) > 0) break;
      }
      assert.equal(await rows.count(), 2);
      const roof = rows.nth(0).locator('input[data-field="z1"]');
      assert.equal(await roof.inputValue(), "3900.0");
      await roof.fill("5000");
      await roof.press("Enter");
      await page.waitForTimeout(300);
      assert.equal(await rows.nth(0).locator('input[data-field="z1"]').inputValue(), "5000.0");
      assert.equal((await probe(page)).mode, "multipart-editor");
      // Enter moved the focus from the field to its row: Ctrl+Z straight after is the editor's.
      await page.keyboard.press("Control+z");
      await page.waitForTimeout(400);
      assert.equal((await probe(page)).mode, "multipart-editor");
      assert.equal(await rows.nth(0).locator('input[data-field="z1"]').inputValue(), "3900.0");
      // A click on the loft in the view keeps it current; Ctrl+Y brings the roof height back.
      const current = await currentEntry(page);
      await page.mouse.click(centre.x + 40, centre.y);
      await page.waitForTimeout(300);
      assert.equal(await currentEntry(page), current);
      await page.keyboard.press("Control+y");
      await page.waitForTimeout(400);
      assert.equal(await rows.nth(0).locator('input[data-field="z1"]').inputValue(), "5000.0");
      assert.deepEqual(errors, []);
    },
  },
];
