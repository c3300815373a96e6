import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { LibContainer } from "../../document/plan/lib_container";
import { PlanDocument, readPlanDocument, writePlanDocument } from "../../document/plan/plan_document";
import { PlanModel } from "../../document/plan/plan_model";
import { registerPlanTypes } from "../../document/plan/plan_types";
import { encodeWindows1252 } from "../../document/syntax/encodings";
import { readDocumentText } from "../../document/syntax/layout_reader";
import { writeDocument } from "../../document/syntax/layout_writer";
import { RefExt } from "../placed/ref_ext";
import { assetFetcher, FakeModuleStorage, RecordingUi } from "../testing/library_fakes";
import { trackRegistry } from "../testing/track_registry";
import { ModuleRegistry } from "./module_registry";
import { PlanLibraryStore } from "./plan_library_store";

beforeEach(() => vi.spyOn(console, "log").mockImplementation(() => undefined));
afterEach(() => vi.restoreAllMocks());

const elements = trackRegistry();
registerPlanTypes(elements);

const rail = (name: string, length: number) => `<Rail name="${name}"><LSeg pos="0,0,0" len="${length}"/></Rail>`;
const YARD = `<Module name="Yard H0" modified="5">${rail("Y1", 230)}</Module>`;
const SHIPPED_YARD = `<Module name="Yard H0" modified="9">${rail("Y1", 240)}${rail("Y2", 120)}</Module>`;

const PLAN = '<Plan version="5"><RefExt id="2" mod="Yard H0" refname="Y1"/><RefExt id="3" pos="300,0,0" mod="Yard H0" refname="Y1"/></Plan>';

/** A machine: the shipped catalogue, and the user's module library. */
async function machine(shipped: Record<string, string> = {}, userFiles: Record<string, string> = {}): Promise<ModuleRegistry> {
  const catalogue: Record<string, string> = {};
  const assets: Record<string, string> = { "/modules/config.json": JSON.stringify({ moduleConfig: "catalog.json" }) };
  for (const [name, text] of Object.entries(shipped)) {
    catalogue[name] = `${name}.qzf`;
    assets[`/modules/${name}.qzf`] = text;
  }
  assets["/modules/catalog.json"] = JSON.stringify(catalogue);
  const storage = new FakeModuleStorage();
  for (const [file, text] of Object.entries(userFiles)) storage.files.set(file, encodeWindows1252(text));
  const registry = new ModuleRegistry({ fetchAsset: assetFetcher(assets), storage, ui: new RecordingUi(), now: () => 1_700_000_000_000 }, elements);
  await registry.start();
  return registry;
}

function open(text: string, registry: ModuleRegistry): PlanDocument {
  const plan = new PlanDocument(new PlanModel({ data: new Map([["modules", registry]]) }), { registry: elements, libraries: new PlanLibraryStore(registry) });
  readPlanDocument(readDocumentText(text)!, plan);
  return plan;
}

const save = (plan: PlanDocument) => writeDocument(writePlanDocument(plan));
const withoutLayersId = (text: string) => text.replace(/<Layers id="\d+"/, '<Layers id="?"');
const carried = (plan: PlanDocument) => (plan.model.find("Lib") as LibContainer | undefined)?.carriedLibraries() ?? [];
const pieces = (plan: PlanDocument) => plan.model.allElements().filter((element): element is RefExt => element instanceof RefExt);

/** Every piece resolves to the registry's rail of the module version whose `modified` stamp is given. */
function expectPiecesOn(plan: PlanDocument, registry: ModuleRegistry, modified: string): void {
  expect(registry.record("Yard H0")!.attributes.get("modified")).toBe(modified);
  for (const piece of pieces(plan)) expect(piece.libraryRail()).toBe(registry.findRail("Yard H0", "Y1"));
  expect(pieces(plan).every((piece) => piece.libraryRail() !== undefined)).toBe(true);
}

/** The plan saved on a machine whose user library holds the module. */
async function savedWithUserModule(): Promise<string> {
  const home = await machine({}, { "Yard H0.qzf": YARD });
  expect(home.moduleOrigin("Yard H0")).toBe("library");
  return save(open(PLAN, home));
}

describe("libraries carried by a plan", () => {
  it("carries a user module on save, once, and rewrites it only after the module changed", async () => {
    const home = await machine({}, { "Yard H0.qzf": YARD });
    const plan = open(PLAN, home);
    const changes: string[] = [];
    plan.model.onChange((_, record) => changes.push(record.t));
    const first = save(plan);
    expect(first).toContain('<Lib id="Lib">');
    expect(first.match(/<Module name="Yard H0"/g)).toHaveLength(1);
    const afterFirst = changes.length;
    expect(withoutLayersId(save(plan))).toBe(withoutLayersId(first));
    expect(changes).toHaveLength(afterFirst);
    home.record("Yard H0")!.attributes.set("remarks", "second edition");
    await home.saveUserModule("Yard H0");
    expect(save(plan)).toContain('remarks="second edition"');
    expect(changes.slice(afterFirst)).toEqual(["modify"]);
    expect(plan.model.canUndo()).toBe(false);
  });

  it("carries no shipped module that is not edited", async () => {
    const shippedOnly = await machine({ "Yard H0": SHIPPED_YARD });
    expect(save(open(PLAN, shippedOnly))).not.toContain("<Module");
  });

  it("opened where the module is missing, installs the carried copy as a plan module and resolves its pieces", async () => {
    const text = await savedWithUserModule();
    const warn = vi.spyOn(console, "warn");
    const away = await machine();
    const plan = open(text, away);
    expect(away.moduleOrigin("Yard H0")).toBe("plan");
    expect(away.record("Yard H0")!.state).toBe(3);
    expectPiecesOn(plan, away, "5");
    expect(warn).not.toHaveBeenCalled();
    expect(carried(plan).map((library) => [library.libraryName, library.revision])).toEqual([["Yard H0", away.record("Yard H0")!.changeCounter]]);
    expect(withoutLayersId(save(plan))).toBe(withoutLayersId(text));
  });

  it("opened where a shipped copy exists, keeps using the shipped one and the carried copy waits in Lib until the plan is saved", async () => {
    const text = await savedWithUserModule();
    const away = await machine({ "Yard H0": SHIPPED_YARD });
    const plan = open(text, away);
    expect(away.moduleOrigin("Yard H0")).toBe("official");
    await away.whenLoaded("Yard H0");
    expectPiecesOn(plan, away, "9");
    expect(away.findRail("Yard H0", "Y2")).toBeDefined();
    expect(carried(plan).map((library) => [library.libraryName, library.revision])).toEqual([["Yard H0", undefined]]);
    expect(save(plan)).not.toContain("<Module");
  });

  it("opened where the user's library has its own version, keeps that one and carries it on the next save", async () => {
    const text = await savedWithUserModule();
    const other = await machine({}, { "mine.qzf": `<Module name="Yard H0" modified="7">${rail("Y1", 250)}</Module>` });
    const plan = open(text, other);
    expect(other.moduleOrigin("Yard H0")).toBe("library");
    expectPiecesOn(plan, other, "7");
    expect(save(plan)).toContain('<Module name="Yard H0" modified="7">');
  });

  it("keeps path characters of a carried module's name out of the file name when it is added to the library", async () => {
    const name = "../../evil/Yard";
    const text = PLAN.replaceAll("Yard H0", name).replace("</Plan>", `<Lib id="Lib">${YARD.replace("Yard H0", name)}</Lib></Plan>`);
    const away = await machine();
    const plan = open(text, away);
    expect(pieces(plan)[0]!.libraryRail()).toBeDefined();
    await away.saveUserModule(name);
    const fileName = away.userEntry(name)!.fileName;
    expect(fileName).not.toMatch(/[/\\]/);
    expect(fileName.startsWith(".")).toBe(false);
  });
});
