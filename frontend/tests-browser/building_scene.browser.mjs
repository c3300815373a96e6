// A scenery scene in the window, drawn by the software renderers: the small
// plan of objects/types/testdata (a hollow building with an installed door and
// window, a chimney on its roof, a balcony, an awning and stairs; a side
// platform with its canopy beside a straight track with two masts; a bubble,
// a rotation and a billboard tree) opened through Load shows in the plan view
// and, after a click on "3D", from the camera that frames the plan, as their golden
// pictures show them (QUARN_UPDATE_GOLDEN=1 rewrites them: look at them before
// checking them in).
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { goldenPictureDifference, openThroughChooser, probe, startPage } from "./page_helpers.mjs";

const testdata = join(dirname(fileURLToPath(import.meta.url)), "..", "objects", "types", "testdata");
const PLAN = readFileSync(join(testdata, "building_scene.qzf"));
const PLAN_GOLDEN = join(testdata, "building_scene_software_2d.png");
const VIEW_GOLDEN = join(testdata, "building_scene_software_3d.png");
/** Share of pixels a view's picture may differ by from its golden picture. */
const GOLDEN_TOLERANCE = 0.02;
const SETTINGS = { openModuleDialogAtStart: false, disableAllTrainings: true, renderer2dKind: "software-2d", renderer3dKind: "software-3d" };

/** Waits (bounded) until the view's picture stays the same over two looks half a second apart, so the unions and carves have landed. */
async function settledView(view) {
  let last = await view.screenshot();
  for (let i = 0; i < 60; i++) {
    await view.page().waitForTimeout(500);
    const now = await view.screenshot();
    if (now.equals(last)) return;
    last = now;
  }
}

export const tests = [
  {
    name: "a building with its door, window, chimney, balcony, awning and stairs, a platform with canopy beside a track with masts and three trees, opened through Load, match their software plan and 3-D golden pictures",
    async run(page, baseUrl) {
      await page.addInitScript((settings) => localStorage.setItem("quarn5/settings.json", settings), JSON.stringify(SETTINGS));
      const errors = await startPage(page, baseUrl);
      await openThroughChooser(page, "building_scene.qzf", PLAN);
      await page.waitForFunction(() => document.title === "Quarn - building_scene.qzf");
      const { types } = await probe(page);
      // The door and window are the building's own elements, inside it.
      const counts = ["PropBuilding", "ParamChimney", "ParamBalcony", "ParamAwning", "ParamStairs", "RefExt", "ParamPlatform", "PropPole", "PropTree"].map((type) => types[type]);
      assert.deepEqual(counts, [1, 1, 1, 1, 1, 1, 1, 2, 3], JSON.stringify(types));

      // The plan is lower than 100 mm, so it opens in the plan view fitted to it; the first "3D" frames it from its bounds.
      const view = page.locator(".plan-area canvas").first();
      await settledView(view);
      const plan = await goldenPictureDifference(page, view, PLAN_GOLDEN);
      assert.ok(plan <= GOLDEN_TOLERANCE, `the plan view differs from its golden picture: ${plan}`);

      await page.getByText("3D", { exact: true }).click();
      await settledView(view);
      const scene = await goldenPictureDifference(page, view, VIEW_GOLDEN);
      assert.ok(scene <= GOLDEN_TOLERANCE, `the 3-D view differs from its golden picture: ${scene}`);
      assert.deepEqual(errors, []);
    },
  },
];
