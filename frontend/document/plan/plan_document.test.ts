import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { PositionedElement } from "../elements/positioned_element";
import type { DocumentNode } from "../syntax/document_node";
import { readDocumentText } from "../syntax/layout_reader";
import { decodeUtf8 } from "../syntax/encodings";
import { writeDocument } from "../syntax/layout_writer";
import { SlicesAbandoned, TimeSlices } from "../../platform/core/time_slices";
import type { TrackLibraryStore } from "./carried_libraries";
import { CarriedLibrary, LibContainer } from "./lib_container";
import { PlanModel } from "./plan_model";
import { PlanDocument, encodePlanDocument, encodePlanDocumentSliced, parseScaleText, readPlanDocument, writePlanDocument } from "./plan_document";
import { Properties } from "./properties";
import { addTrain, trainsContainer } from "./trains_container";
import { planRegistry } from "./testing/plan_fixtures";

const registry = planRegistry();

beforeEach(() => vi.spyOn(console, "log").mockImplementation(() => {}));
afterEach(() => vi.restoreAllMocks());

/** A store that knows `own` libraries and hands out edited versions. */
class FakeStore implements TrackLibraryStore {
  readonly requested: string[] = [];
  readonly installed = new Map<string, DocumentNode>();
  readonly edited = new Map<string, { revision: number; document: DocumentNode }>();
  constructor(readonly own: Set<string> = new Set()) {}
  requestLibrary(name: string): void {
    this.requested.push(name);
  }
  hasOwnVersion(name: string): boolean {
    return this.own.has(name) || this.edited.has(name);
  }
  installPlanCopy(name: string, document: DocumentNode): number {
    this.installed.set(name, document);
    return 7;
  }
  editedVersion(name: string) {
    return this.edited.get(name);
  }
}

const PLAN = [
  '<?xml version="1.0" encoding="UTF-8"?>',
  '<Plan version="5">',
  '\t<Properties id="1">',
  '\t\t<s id="author" value="Ada"/>',
  '\t\t<f id="scale" value="87"/>',
  '\t\t<map id="gridCfg">',
  '\t\t\t<f id="dx" value="50"/>',
  "\t\t</map>",
  "\t</Properties>",
  '\t<RefExt id="2" layer="7" mod="Acme H0" refname="G1"/>',
  '\t<RefExt id="3" pos="100,0,0" mod="Bolt H0" refname="S2"/>',
  '\t<Lib id="Lib">',
  '\t\t<PropBuilding id="4"/>',
  '\t\t<Module name="Acme H0" modified="3">',
  '\t\t\t<Rail name="G1" tracksize="16.5">',
  '\t\t\t\t<LSeg pos="0,0,0" len="230"/>',
  "\t\t\t</Rail>",
  "\t\t</Module>",
  "\t</Lib>",
  '\t<Ref id="5" layer="hidden" target="4"/>',
  '\t<Layers id="6">',
  '\t\t<Layer name="0" alias="Ground" mode="3"/>',
  '\t\t<Layer name="hidden" alias="Hidden" mode="0" locked="true"/>',
  '\t\t<Layer name="ghost" alias="Ghost" mode="2" display="faint" locked="false"/>',
  '\t\t<Layer name="7" alias="Seven" mode="1" display="wireframe"/>',
  "\t</Layers>",
  "</Plan>",
].join("\n");

function open(text: string, store: TrackLibraryStore = new FakeStore()): PlanDocument {
  const plan = new PlanDocument(new PlanModel(), { registry, libraries: store });
  readPlanDocument(readDocumentText(text)!, plan);
  return plan;
}

const written = (plan: PlanDocument) => writeDocument(writePlanDocument(plan));
const withoutLayersId = (text: string) => text.replace(/<Layers id="\d+"/, '<Layers id="?"');

describe("reading and writing a plan", () => {
  it("round-trips a plan with properties, layers and a carried library", () => {
    const plan = open(PLAN);
    expect(withoutLayersId(written(plan))).toBe(withoutLayersId(PLAN));
    expect(plan.layers.layers.map((l) => l.name)).toEqual(["0", "hidden", "ghost", "7"]);
  });

  it("writes twice the same text but for a new Layers id, without rewriting an unchanged carried library", () => {
    const store = new FakeStore();
    const plan = open(PLAN, store);
    store.edited.set("Bolt H0", { revision: 2, document: { _type: "Module", name: "Bolt H0", _items: [{ _type: "Rail", name: "S2" }] } });
    const changes: string[] = [];
    plan.model.onChange((_, record) => changes.push(record.t));
    const first = written(plan);
    const second = written(plan);
    expect(first).not.toBe(second);
    expect(withoutLayersId(first)).toBe(withoutLayersId(second));
    expect(changes).toEqual(["modify"]);
    expect(first).toContain('\t\t<Module name="Bolt H0">');
  });

  it("leaves the loaded state as the first, saved record", () => {
    const plan = open(PLAN);
    expect([plan.model.history.length, plan.model.canUndo(), plan.model.isModified()]).toEqual([1, false, false]);
    expect(plan.model.find("4")!.parent).toBeInstanceOf(LibContainer);
  });

  it("gives a plan without layers layer 0 and a layer for every name its elements use", () => {
    const plan = open('<Plan version="5"><Polygon id="1" layer="7"/></Plan>');
    expect(plan.layers.layers).toEqual([
      { name: "0", alias: "layer 0", visible: true, locked: false, display: "normal" },
      { name: "7", alias: "layer 7", visible: true, locked: false, display: "normal" },
    ]);
  });

  it("renumbers clashing ids of the file and asks the store for every library a piece names", () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const store = new FakeStore();
    const plan = open('<Plan version="5"><RefExt id="1" mod="A"/><Group id="1"><RefExt id="2" mod="B"/></Group></Plan>', store);
    expect(plan.model.elements.map((e) => e.id)).toEqual(["1", "3"]);
    expect(store.requested).toEqual(["A", "B"]);
  });

  it("reads the structure of a legacy plan: trains out of PlanProperties, layer 0, author and remark", () => {
    const plan = open(
      '<Plan author="Bo" remark="Old yard"><PlanProperties><Scale defaultScale="1 : 160"/><Trains/></PlanProperties><Polygon name="9"/></Plan>',
    );
    expect(plan.model.elements.map((e) => e.type)).toEqual(["Properties", "Trains", "Polygon"]);
    expect((plan.model.find("9") as PositionedElement).layer).toBe("0");
    expect([plan.model.properties().author(), plan.model.properties().description()[0]!.text]).toEqual(["Bo", "Old yard"]);
  });

  it("opens a legacy plan at its scale with its grid, smallest radius and 3-D view, and saves them as current properties", () => {
    const plan = open(
      '<Plan><PlanProperties><Scale defaultScale="1:160"/><Raster dx="50" dz="x" xeqz="true"/><EditorDeltas minflexrad="300"/>' +
        '<ViewMode visualMode="1"><Camera pos="1,2,3" dir="0,0,1"/><RotationInfo lookat="10,5,20" radius="800" yAngle="90" height="405"/></ViewMode>' +
        '<Lights/></PlanProperties></Plan>',
    );
    const properties = plan.model.properties();
    const grid = properties.get("gridCfg", "map")!;
    const view = properties.get("viewCfg", "map")!;
    const lookAt = view.get("lookAt", "map")!;
    const camera = view.get("camera", "pose")!;
    expect([properties.scale(), properties.minTrackRadius(), grid.get("dx", "f"), grid.get("dy", "f"), grid.get("locked", "b")]).toEqual([160, 300, 50, 100, true]);
    const xyz = (v: { x: number; y: number; z: number }) => [v.x, v.y, v.z];
    expect([view.get("mode", "s"), xyz(camera.position), xyz(camera.up)]).toEqual(["3d_quarn", [1, 3, 2], [0, 0, 1]]);
    expect([xyz(lookAt.get("target", "v3")!), lookAt.get("radius", "f"), lookAt.get("angle", "f"), lookAt.get("height", "f")]).toEqual([[10, 20, 5], 800, Math.PI / 2, 400]);
    const saved = writeDocument(writePlanDocument(plan));
    expect(saved).not.toContain("PlanProperties");
    expect(open(saved).model.properties().scale()).toBe(160);
  });

  it.each([
    ["1:160", 160],
    ["1 : 87", 87],
    ["*", 87],
    ["", 87],
    ["45", 45],
    ["-3", 87],
    ["big", 87],
  ])("reads the scale text %j as %d", (text, scale) => {
    expect(parseScaleText(text)).toBe(scale);
  });
});

/** A plan whose elements all sit in one group: texts, polygons with points, groups two deep, an unknown type with children. */
function bigGroupPlan(): string {
  const lines = ['<Plan version="5">', '\t<Group id="1" label="all">'];
  let id = 2;
  for (let i = 0; i < 40; i++) {
    lines.push(`\t\t<Text id="${id++}" pos="${i},0,0" text="t${i}"/>`);
    lines.push(`\t\t<Polygon id="${id++}" closed="true">`, '\t\t\t<P pos="0,0,0"/>', `\t\t\t<P pos="${i + 1},0,0"/>`, "\t\t</Polygon>");
    if (i % 10 === 0) lines.push(`\t\t<Group id="${id++}">`, `\t\t\t<Group id="${id++}">`, `\t\t\t\t<Text id="${id++}" text="deep"/>`, "\t\t\t</Group>", `\t\t\t<Text id="${id++}"/>`, "\t\t</Group>");
  }
  lines.push(`\t\t<FutureThing id="${id++}" weight="2">`, `\t\t\t<Inner id="${id++}" a="1"/>`, "\t\t</FutureThing>", "\t</Group>", `\t<Group id="${id++}"/>`, "</Plan>");
  return lines.join("\n");
}

describe("writing a plan in time slices", () => {
  const everyStep = () => new TimeSlices({ yieldNow: async () => {}, budgetMs: 0 });
  const text = (bytes: Uint8Array) => withoutLayersId(decodeUtf8(bytes));

  it.each([
    ["an empty plan", "<Plan version=\"5\"/>"],
    ["a plan with properties, layers and a carried library", PLAN],
    ["a plan with deep groups and texts", ['<Plan version="5">', '\t<Group id="1">', '\t\t<Group id="2">', '\t\t\t<Text id="3" text="Zürich 🚂 &amp; \\\\"/>', "\t\t</Group>", "\t</Group>", '\t<Text id="4"/>', "</Plan>"].join("\n")],
    ["one large group with nested groups, polygons and kept unknown types", bigGroupPlan()],
  ])("gives the bytes of the whole writer for %s", async (_name, source) => {
    const whole = encodePlanDocument(open(source));
    expect(text(await encodePlanDocumentSliced(open(source), everyStep()))).toBe(text(whole));
  });

  it("ends slices between the elements of one large group, and an edit in such a pause abandons the work", async () => {
    // Pauses before the plan's last top-level element is made fall inside the large group (of 99 elements; 1 when it is made whole).
    const counted = open(bigGroupPlan());
    const last = vi.spyOn(counted.model.elements[counted.model.elements.length - 1]!, "toNode");
    let inside = 0;
    const slices = new TimeSlices({ budgetMs: 0, yieldNow: async () => void (last.mock.calls.length === 0 && inside++) });
    await encodePlanDocumentSliced(counted, slices);
    expect(inside).toBeGreaterThan(90);
    const plan = open(bigGroupPlan());
    let pauses = 0;
    const editing = new TimeSlices({
      budgetMs: 0,
      yieldNow: async () => {
        if (++pauses === 20) plan.model.setAttribute([plan.model.find("2")!], "text", "edited");
      },
    });
    await expect(encodePlanDocumentSliced(plan, editing)).rejects.toBeInstanceOf(SlicesAbandoned);
  });

  it("rewrites an edited carried library before it watches the plan, so that the rewrite does not abandon the work", async () => {
    const store = new FakeStore();
    const plan = open(PLAN, store);
    store.edited.set("Acme H0", { revision: 8, document: { _type: "Module", name: "Acme H0", modified: "9", _items: [] } });
    const bytes = await encodePlanDocumentSliced(plan, everyStep());
    expect(decodeUtf8(bytes)).toContain('<Module name="Acme H0" modified="9">');
    expect(text(bytes)).toBe(withoutLayersId(written(plan)));
  });
});

describe("carried libraries", () => {
  it("installs a carried copy the store lacks and leaves the store's own version in use", () => {
    const lacking = new FakeStore();
    const lackingPlan = open(PLAN, lacking);
    expect([...lacking.installed.keys()]).toEqual(["Acme H0"]);
    const carried = (lackingPlan.model.find("Lib") as LibContainer).carriedLibraries();
    expect(carried.map((c) => [c.libraryName, c.revision])).toEqual([["Acme H0", 7]]);
    const owning = new FakeStore(new Set(["Acme H0"]));
    open(PLAN, owning);
    expect(owning.installed.size).toBe(0);
  });

  it("drops a copy that no piece uses or that the store has its own version of", () => {
    const noPiece = open(PLAN.replace('mod="Acme H0"', 'mod="Other"'));
    expect(written(noPiece)).not.toContain("<Module");
    const store = new FakeStore();
    const plan = open(PLAN, store);
    store.own.add("Acme H0");
    expect(written(plan)).not.toContain("<Module");
  });

  it("carries a library edited in this session as the store wrote it", () => {
    const store = new FakeStore();
    const plan = open(PLAN, store);
    const document = { _type: "Module", name: "Acme H0", modified: "9", _items: [{ _type: "Rail", name: "G1", pos: "1,3,2" }] };
    store.edited.set("Acme H0", { revision: 8, document });
    const text = written(plan);
    expect(text).toContain('\t\t<Module name="Acme H0" modified="9">\n\t\t\t<Rail name="G1" pos="1,3,2"/>\n\t\t</Module>');
    const lib = plan.model.find("Lib") as LibContainer;
    expect(lib.carriedLibraries().map((c: CarriedLibrary) => c.revision)).toEqual([8]);
    expect(plan.model.canUndo()).toBe(false);
  });
});

describe("properties", () => {
  it("read their defaults where the plan holds nothing, field by field inside maps", () => {
    const properties = open(PLAN).model.properties();
    expect(properties.scale()).toBe(87);
    expect(properties.minTrackRadius()).toBeCloseTo(762);
    expect([properties.configField("gridCfg", "dx", "f"), properties.configField("gridCfg", "dy", "f")]).toEqual([50, 100]);
    expect(properties.configField("locationCfg", "name", "s")).toBe("Bern, Switzerland");
    expect(properties.configField("envCfg", "sun", "map")!.get("azimuthDeg", "f")).toBe(180);
    expect(properties.backgroundColor()).toEqual({ r: 0.9, g: 0.9, b: 0.9, a: 1 });
    expect([properties.license(), properties.annotationScale(), properties.valueOrDefault("toneCfg", "map")!.get("operator", "s")]).toEqual(["", 1, "pbr-neutral"]);
  });

  it("store only what was set", () => {
    const properties = new Properties();
    properties.setPlanProperty("northAngle", 12);
    expect(writeDocument(properties.toNode(), true)).toBe('<Properties >\n\t<map id="locationCfg">\n\t\t<f id="northAngle" value="12"/>\n\t</map>\n</Properties>');
  });

  it("are created without an undo step in a fresh plan and with one after edits", () => {
    const model = new PlanModel();
    model.properties();
    expect([model.history.length, model.canUndo()]).toEqual([1, false]);
    const edited = new PlanModel();
    edited.add([registry.build({ _type: "Polygon", id: "1" }, false, undefined)]);
    edited.properties();
    expect(edited.canUndo()).toBe(true);
  });

  it("are the plan properties of the element context, written as undoable changes", () => {
    const model = open(PLAN).model;
    expect([model.context.scale, model.context.getPlanProperty("northAngle")]).toEqual([87, 0]);
    model.context.setPlanProperty("scale", 160);
    expect([model.context.scale, model.context.getPlanProperty("minTrackRadius")]).toEqual([160, 66294 / 160]);
    model.undo();
    expect(model.context.scale).toBe(87);
  });
});

describe("the trains container", () => {
  it("is created once and takes trains as add-children changes", () => {
    const model = new PlanModel();
    const container = trainsContainer(model);
    expect(container.getAttribute("cameraCar")).toBe("-1");
    addTrain(model, registry.build({ _type: "Train", id: container.id }, false, undefined));
    expect([trainsContainer(model), container.children!.length, model.history.at(-1)!.t]).toEqual([container, 1, "addChildren"]);
    expect(container.children![0]!.id).not.toBe(container.id);
  });
});
