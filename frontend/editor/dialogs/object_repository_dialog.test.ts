// @vitest-environment happy-dom
// The object repository dialog: every shipped library reads into named
// objects; choosing one sets the scale calculator and OK answers it scaled
// to the plan; a library that cannot be read says why in the dialog and
// offers nothing to insert.
import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { afterEach, describe, expect, it, vi } from "vitest";
import { createElementContext } from "../../document/elements/element_context";
import { ElementRegistry } from "../../document/elements/element_registry";
import { registerElementTypes } from "../../document/elements/element_types";
import { PositionedElement } from "../../document/elements/positioned_element";
import { registerSolidTypes } from "../../objects/solids/register_solids";
import { TriangleMesh } from "../../objects/solids/triangle_mesh";
import { registerParametricTypes } from "../../objects/types/register_types";
import { Box3 } from "../../platform/core/box";
import { SettingsRegistry } from "../../platform/settings/settings_registry";
import { closeTopDialog, openDialogCount } from "../../platform/ui/dialog";
import { registerTrackElementTypes } from "../../track/register";
import { OBJECT_REPOSITORIES, openObjectRepositoryDialog, readObjectRepository, repositoryPath, type RepositoryPreview } from "./object_repository_dialog";

const assets = join(dirname(fileURLToPath(import.meta.url)), "..", "..", "assets");
const registry = new ElementRegistry();
registerElementTypes(registry);
registerTrackElementTypes(registry);
registerSolidTypes(registry);
registerParametricTypes(registry);

/** The shipped files as the page's site serves them; anything else is missing. */
const shipped = vi.fn(async (path: string) => {
  try {
    return new Response(readFileSync(join(assets, path)));
  } catch {
    return new Response("gone", { status: 404, statusText: "Not Found" });
  }
});

const flush = async () => {
  for (let i = 0; i < 30; i++) await new Promise((resolve) => setTimeout(resolve, 0));
};
const dialog = () => document.querySelector<HTMLElement>(".object-repository-dialog")!;
const okButton = () => document.querySelector<HTMLButtonElement>('[data-result="OK"]')!;
const rows = () => Array.from(dialog().querySelectorAll<HTMLElement>(".object-repository-object"));

function open(get: typeof shipped, planScale = 87) {
  const shown: PositionedElement[] = [];
  const preview = (): RepositoryPreview => ({ start() {}, show: (element) => void shown.push(element), destroy() {} });
  const closed = openObjectRepositoryDialog({ context: createElementContext({ scale: planScale }), planScale, settings: new SettingsRegistry(), get, registry, preview });
  return { closed, shown };
}

async function choose(id: string) {
  const selector = dialog().querySelector<HTMLSelectElement>(".object-repository-selector")!;
  selector.value = id;
  selector.dispatchEvent(new Event("change"));
  await flush();
}

afterEach(async () => {
  while (openDialogCount() > 0) {
    await closeTopDialog();
    await flush();
  }
});

describe("the shipped object libraries", () => {
  it.each([
    ["stations", [["Small station", "ParamStation"], ["Side platform", "ParamPlatform"]]],
    ["trees", [["Tree", "PropTree"]]],
    ["bridges", [["Bridge", "ParamBridge"]]],
    ["buildings", [["Engine shed", "ParamEngineShed"], ["Water tower", "ParamWaterTower"]]],
    ["environment", [["Street lamp", "Lamp"], ["Station clock", "Clock"], ["Crate", "Group"]]],
    ["houses", [["Small house", "PropBuilding"]]],
    ["tables", [["Baseboard 1200 x 600", "Group"], ["Baseboard 1800 x 900", "Group"]]],
    ["dbsignals", [["Signal", "ParamSignal"]]],
  ])("%s holds its named objects", async (id, expected) => {
    const objects = await readObjectRepository(id, undefined, shipped, registry);
    expect(objects.map((object) => [object.name, object.element.type])).toEqual(expected);
    expect(objects.every((object) => object.element instanceof PositionedElement && object.element.constructor !== PositionedElement)).toBe(true);
  });

  it("stands the baseboard on its legs: 1200 long, 600 deep, its top at 800", async () => {
    const [board] = await readObjectRepository("tables", undefined, shipped, registry);
    const box = new Box3();
    for (const part of board!.element.children ?? []) box.addBox((part as TriangleMesh).mesh.bounds());
    expect([box.size().x, box.size().y, box.lower.z, box.upper.z]).toEqual([1200, 600, 0, 800]);
  });

  it("offers the eight libraries, each at objects/ + id", () => {
    expect(OBJECT_REPOSITORIES.map(repositoryPath)).toEqual(["stations", "trees", "bridges", "buildings", "environment", "houses", "tables", "dbsignals"].map((id) => `objects/${id}.qzf`));
  });
});

describe("the object repository dialog", () => {
  it("opens on stations, sets the calculator from the chosen object's scale and answers the object scaled to the plan", async () => {
    const { closed, shown } = open(shipped);
    await flush();
    expect(document.querySelector(".vukla-dialog-title")!.textContent).toBe("Object Repository");
    expect(rows().map((row) => row.textContent)).toEqual(["Small station", "Side platform"]);
    expect(okButton().disabled).toBe(true);
    await choose("environment");
    rows()[2]!.click();
    expect(shown.map((element) => element.type)).toEqual(["Group"]);
    const calculator = dialog().querySelector(".scale-calculator")!;
    expect([calculator.querySelector<HTMLInputElement>(".scale-calculator-from")!.value, calculator.querySelector<HTMLInputElement>(".scale-calculator-to")!.value]).toEqual(["1", "87"]);
    expect(calculator.querySelector(".scale-calculator-factor")!.textContent).toBe("0.0115");
    expect(okButton().disabled).toBe(false);
    okButton().click();
    const crate = await closed;
    const box = crate!.children![0]! as PositionedElement;
    // The 1200 mm crate at 1:87.
    expect(crate!.type).toBe("Group");
    expect(box.type).toBe("TriangleMesh");
    expect(box).toBeInstanceOf(TriangleMesh);
    const size = (box as TriangleMesh).mesh.bounds().size();
    for (const side of [size.x, size.y, size.z]) expect(side).toBeCloseTo(1200 / 87, 6);
  });

  it("lists only the library chosen last when an earlier one answers later", async () => {
    const get = vi.fn(async (path: string) => {
      if (path === "objects/trees.qzf") await new Promise((resolve) => setTimeout(resolve, 40));
      return shipped(path);
    });
    const { closed } = open(get);
    await flush();
    const selector = dialog().querySelector<HTMLSelectElement>(".object-repository-selector")!;
    for (const id of ["trees", "houses"]) {
      selector.value = id;
      selector.dispatchEvent(new Event("change"));
    }
    await new Promise((resolve) => setTimeout(resolve, 80));
    await flush();
    expect(rows().map((row) => row.textContent)).toEqual(["Small house"]);
    await closeTopDialog();
    expect(await closed).toBeUndefined();
  });

  it.each([
    ["a missing library", "bridges", "objects/bridges.qzf not available: 404 Not Found"],
    ["a file that is no document", "trees", "objects/trees.qzf is not an QZF document"],
  ])("shows why for %s, lists nothing and offers no OK", async (_case, id, reason) => {
    const answers: Record<string, () => Response> = {
      "objects/trees.qzf": () => new Response("hello"),
      "objects/bridges.qzf": () => new Response("gone", { status: 404, statusText: "Not Found" }),
    };
    const get = vi.fn(async (path: string) => answers[path]?.() ?? shipped(path));
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const { closed } = open(get);
    await flush();
    await choose("stations");
    rows()[0]!.click();
    expect(okButton().disabled).toBe(false);
    await choose(id);
    expect(rows()).toEqual([]);
    expect(Array.from(dialog().querySelectorAll(".object-repository-message-line")).map((line) => line.textContent)).toEqual(["This object repository is not available.", reason]);
    expect(warn).toHaveBeenCalledWith("object repository not loaded", expect.any(Error));
    expect(okButton().disabled).toBe(true);
    await closeTopDialog();
    expect(await closed).toBeUndefined();
  });
});
