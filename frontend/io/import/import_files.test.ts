// `importFiles` over recording services: the rank order, OBJ with its MTL and
// picture in any order, the glTF buffer found in the batch or named when
// missing, plan files and their question, and files that fail alone.
import { readFileSync, readdirSync, statSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { encodeBase64 } from "../../platform/core/base64";
import { Mat4 } from "../../platform/core/mat4";
import { PlanElement } from "../../document/elements/plan_element";
import { nodeItems, type DocumentNode } from "../../document/syntax/document_node";
import { readMeshAttributes } from "../../render/mesh/mesh_text";
import { writeStlBinary, meshToStlTriangles } from "../formats/mesh/stl";
import { coloredTetrahedron } from "../formats/mesh/testing/fixtures";
import { gltfText, writeGltf } from "../formats/mesh/gltf_write";
import { writeThreeMf } from "../formats/mesh/threemf_write";
import { importFiles, type DroppedFile, type ImportServices, type PlanAction } from "./import_files";
import { importRank, inImportOrder } from "./import_rank";

const text = (value: string) => new TextEncoder().encode(value);
const PNG = new Uint8Array([0x89, 0x50, 0x4e, 0x47, 13, 10, 26, 10]);

const OBJ = "mtllib part.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nusemtl skin\nf 1/1 2/2 3/3\n";
const MTL = "newmtl skin\nKd 1 0.5 0\nmap_Kd maps/skin.png\n";

class RecordingServices implements ImportServices {
  readonly reports: string[] = [];
  readonly pictures: string[] = [];
  readonly added: DocumentNode[][] = [];
  readonly steps: string[] = [];
  planAction: PlanAction = "cancel";
  meshAnswer: "ok" | "cancel" = "ok";
  canEdit = () => true;
  report = (kind: string, message: string) => void this.reports.push(`${kind}: ${message}`);
  pictureSize = async () => ({ width: 64, height: 32 });
  registerPicture = (id: string) => void this.pictures.push(id);
  askPlanAction = async (question: "plan" | "legacy") => {
    this.steps.push(`ask ${question}`);
    return this.planAction;
  };
  replacePlan = async (file: DroppedFile) => void this.steps.push(`replace ${file.name}`);
  openInNewTab = async (file: DroppedFile) => void this.steps.push(`new tab ${file.name}`);
  planElements = (root: DocumentNode) => nodeItems(root).map((node) => this.build(node));
  importModule = async (_root: DocumentNode, name: string) => void this.steps.push(`module ${name}`);
  stlDialog = async () => {
    this.steps.push("stl dialog");
    return this.meshAnswer === "ok";
  };
  meshDialog = async (mesh: import("../../render/mesh/tri_mesh").TriMesh) => {
    this.steps.push("mesh dialog");
    return this.meshAnswer === "ok" ? [mesh] : undefined;
  };
  placementDialog = async (_preview: unknown, summary: string) => {
    this.steps.push(`placement ${summary}`);
    return this.meshAnswer === "ok" ? Mat4.identity() : undefined;
  };
  build = (node: DocumentNode) => {
    const element = new PlanElement();
    element.type = node._type;
    (element as PlanElement & { node: DocumentNode }).node = node;
    return element;
  };
  addElements = (elements: PlanElement[]) => void this.added.push(elements.map((e) => (e as PlanElement & { node: DocumentNode }).node));
  refreshView = () => void this.steps.push("refresh");
}

const addedTypes = (services: RecordingServices) => services.added.flat().map((node) => node._type);

describe("the import batch", () => {
  it("sorts by rank, stable within a rank", () => {
    const names = ["a.dxf", "b.obj", "c.png", "d.mtl", "e.stl", "f.JPG", "g.bin", "h.gltf", "i.webp", "j.obj"];
    expect(inImportOrder(names.map((name) => ({ name }))).map((f) => f.name)).toEqual(["d.mtl", "c.png", "f.JPG", "i.webp", "e.stl", "b.obj", "j.obj", "h.gltf", "g.bin", "a.dxf"]);
    expect(importRank("x.3mf")).toBe(6);
  });

  it.each([
    ["OBJ, MTL, PNG", ["part.obj", "part.mtl", "skin.png"]],
    ["PNG, MTL, OBJ", ["skin.png", "part.mtl", "part.obj"]],
    ["MTL, OBJ, PNG", ["part.mtl", "part.obj", "skin.png"]],
  ])("textures an OBJ with its MTL and picture in the order %s", async (_order, names) => {
    const bytes: Record<string, Uint8Array> = { "part.obj": text(OBJ), "part.mtl": text(MTL), "skin.png": PNG };
    const services = new RecordingServices();
    await importFiles(
      names.map((name) => ({ name, bytes: bytes[name]! })),
      services,
    );
    expect(addedTypes(services)).toEqual(["Texture", "Image2d", "TriangleMesh"]);
    const mesh = readMeshAttributes(services.added[0]![2]!);
    expect(mesh.materials.get(0)!.texture).toBe(services.pictures[0]);
    expect(services.pictures[0]).toMatch(/^skin\.png-[0-9a-f]{16}$/);
    expect(services.reports).toEqual(["info: Materials added: skin", "info: Inserted image: skin.png"]);
  });

  it("reads a glTF's external buffer from the batch and names a missing one", async () => {
    const output = writeGltf([{ name: "t", mesh: coloredTetrahedron() }]);
    const json = { ...output.json, buffers: [{ byteLength: output.binary.length, uri: "t.bin" }] };
    const withBuffer = new RecordingServices();
    await importFiles(
      [
        { name: "t.bin", bytes: output.binary },
        { name: "scene.gltf", bytes: text(JSON.stringify(json)) },
      ],
      withBuffer,
    );
    expect(withBuffer.steps).toContain("placement 2 meshes");
    expect(addedTypes(withBuffer)).toEqual(["Group"]);
    const missing = new RecordingServices();
    await importFiles([{ name: "scene.gltf", bytes: text(JSON.stringify(json)) }], missing);
    expect(missing.reports).toEqual(["error: Failed to import glTF: External buffer URI provided but no external buffer data passed: t.bin"]);
    expect(missing.added).toEqual([]);
  });

  it("places a 3MF with Z up and names a broken one", async () => {
    const bytes = await writeThreeMf([{ name: "t", mesh: coloredTetrahedron() }]);
    const services = new RecordingServices();
    await importFiles([{ name: "part.3mf", bytes }, { name: "broken.3mf", bytes: text("PK") }], services);
    expect(services.steps.slice(0, 1)).toEqual(["placement 1 meshes"]);
    expect(addedTypes(services)).toEqual(["Group"]);
    expect(services.reports).toEqual([expect.stringMatching(/^error: Failed to import 3MF: 3MF: /)]);
  });

  it("imports an SVG as one group and names why another has nothing to import", async () => {
    const services = new RecordingServices();
    const svg = '<svg xmlns="http://www.w3.org/2000/svg"><rect width="2" height="1" fill="teal"/></svg>';
    await importFiles([{ name: "plan.svg", bytes: text(svg) }, { name: "empty.svg", bytes: text("<svg/>") }], services);
    expect(addedTypes(services)).toEqual(["Group"]);
    expect(services.reports).toEqual(["error: Failed to import SVG: no shapes"]);
  });

  it("registers an r16 picture as a texture named by its file and names a broken 3DS", async () => {
    const r16 = new Uint8Array([...new Uint8Array(new Uint32Array([0xcafebeef, 1, 1, 2]).buffer), 0x1f, 0]);
    const services = new RecordingServices();
    await importFiles([{ name: "brick.r16", bytes: r16 }, { name: "engine.3ds", bytes: new Uint8Array(12) }], services);
    expect(services.pictures).toEqual(["brick.r16"]);
    expect(services.added[0]![0]).toMatchObject({ _type: "Texture", name: "brick.r16", width: "1", height: "1", dataUrl: expect.stringMatching(/^data:image\/png;base64,/) });
    expect(services.reports).toEqual(["error: Failed to import engine.3ds: 3DS chunk 0x0000 at byte 0 is shorter than its 6-byte header (0)"]);
  });

  it("passes an STL through the STL and mesh dialogs, and drops it when one is cancelled", async () => {
    const stl = writeStlBinary(meshToStlTriangles(coloredTetrahedron(), true), 2);
    const accepted = new RecordingServices();
    await importFiles([{ name: "part.stl", bytes: stl }], accepted);
    expect(accepted.steps).toEqual(["stl dialog", "mesh dialog", "refresh"]);
    expect(addedTypes(accepted)).toEqual(["TriangleMesh"]);
    const cancelled = new RecordingServices();
    cancelled.meshAnswer = "cancel";
    await importFiles([{ name: "part.stl", bytes: stl }], cancelled);
    expect(cancelled.added).toEqual([]);
    expect(cancelled.reports).toEqual([]);
  });

  it("asks what a plan file does and inserts its elements on Insert", async () => {
    const plan = text('<?xml version="1.0" encoding="UTF-8"?><Plan version="5"><Polygon id="p1"/><Layers id="l"/></Plan>');
    const services = new RecordingServices();
    services.planAction = "insert";
    await importFiles([{ name: "other.qzf", bytes: plan }], services);
    expect(services.steps[0]).toBe("ask plan");
    expect(addedTypes(services)).toContain("Polygon");
    const tab = new RecordingServices();
    tab.planAction = "new-tab";
    await importFiles([{ name: "other.qzf", bytes: plan }, { name: "old.qln", bytes: new Uint8Array(4) }], tab);
    expect(tab.steps).toEqual(["ask plan", "new tab other.qzf", "ask legacy", "new tab old.qln", "refresh"]);
  });

  it("lets each broken file fail alone with its message and keeps the others", async () => {
    const services = new RecordingServices();
    await importFiles(
      [
        { name: "empty.stl", bytes: new Uint8Array(0) },
        { name: "broken.qzf", bytes: text("<Plan") },
        { name: "bad.obj", bytes: text("v 0 0 0\nf 1 2 3\n") },
        { name: "stock.inv", bytes: text("x") },
        { name: "notes.xyz", bytes: text("x") },
        { name: "broken.gltf", bytes: text("{") },
        { name: "ok.png", bytes: PNG },
      ],
      services,
    );
    expect(services.reports).toEqual([
      "info: Inserted image: ok.png",
      "error: Failed to import empty.stl: STL file too short: 0 bytes, a binary STL has at least 84",
      "error: Failed to import bad.obj: no faces",
      "error: Failed to import glTF: " + (() => {
        try {
          JSON.parse("{");
        } catch (error) {
          return (error as Error).message;
        }
        return "";
      })(),
      expect.stringMatching(/^error: Failed to import QZF: /),
      "warning: stock.inv is an inventory file: load it in the inventory dialog",
      "error: Failed to import notes.xyz: notes.xyz cannot be imported: unknown file type",
    ]);
    expect(addedTypes(services)).toEqual(["Texture", "Image2d"]);
  });

  it("makes an image of a picture it cannot measure 100 x 100, under a data URL", async () => {
    const services = new RecordingServices();
    services.pictureSize = async () => undefined as unknown as { width: number; height: number };
    await importFiles([{ name: "x.png", bytes: PNG }], services);
    const [texture, image] = services.added[0]!;
    expect(texture).toMatchObject({ _type: "Texture", dataUrl: `data:image/png;base64,${encodeBase64(PNG)}`, width: "100", height: "100" });
    expect(image).toMatchObject({ _type: "Image2d", width: "100", height: "100" });
  });
});

describe("hostile files", () => {
  const zipOf = async (entries: Record<string, string>) => {
    const { ZipArchive } = await import("../../platform/archive/zip_archive");
    const archive = ZipArchive.create();
    for (const [name, data] of Object.entries(entries)) await archive.add(name, text(data));
    const written = archive.write();
    return written.ok ? written.value : new Uint8Array(0);
  };
  const tdsChunk = (id: number, size: number, body: number[] = []) => new Uint8Array([id & 255, id >> 8, size & 255, (size >> 8) & 255, (size >> 16) & 255, size >>> 24, ...body]);
  const glb = (chunkLength: number) => new Uint8Array(new Uint32Array([0x46546c67, 2, 28, chunkLength, 0x4e4f534a, 0, 0]).buffer);
  const gltf = JSON.stringify({
    asset: { version: "2.0" },
    buffers: [{ uri: "data:application/octet-stream;base64,AAAAAA==", byteLength: 4 }],
    bufferViews: [{ buffer: 0, byteLength: 4 }],
    accessors: [{ bufferView: 0, componentType: 5126, count: 3, type: "VEC3" }],
    meshes: [{ primitives: [{ attributes: { POSITION: 0 } }] }],
    nodes: [{ mesh: 0 }],
  });
  const model = (triangles: string) =>
    `<model xmlns="http://schemas.microsoft.com/3dmanufacturing/core/2015/02"><resources><object id="1" type="model"><mesh><vertices><vertex x="0" y="0" z="0"/></vertices><triangles>${triangles}</triangles></mesh></object></resources></model>`;

  it.each<[string, () => Promise<Uint8Array> | Uint8Array, RegExp]>([
    ["truncated.stl", () => new Uint8Array(83), /^error: Failed to import truncated\.stl: STL file too short/],
    ["zero.obj", () => text("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 0 1 2\n"), /^error: Failed to import zero\.obj: no faces/],
    ["short.3ds", () => tdsChunk(0x4d4d, 12, [0x3d, 0x3d, 2, 0, 0, 0]), /shorter than its 6-byte header/],
    ["past.3ds", () => tdsChunk(0x4d4d, 12, [0x3d, 0x3d, 99, 0, 0, 0]), /runs past its parent/],
    ["accessor.gltf", () => text(gltf), /^error: Failed to import glTF: Accessor 0 lies past its buffer view/],
    ["chunk.glb", () => glb(1000), /^error: Failed to import glTF: GLB chunk at 12 is longer than the file/],
    ["huge.r16", () => new Uint8Array(new Uint32Array([0xcafebeef, 60000, 60000, 120000]).buffer), /^error: Failed to import huge\.r16: Not enough data/],
    ["index.3mf", () => zipOf({ "3D/3dmodel.model": model('<triangle v1="0" v2="0" v3="1"/>') }), /^error: Failed to import 3MF: 3MF: object 1 has a triangle index past its 1 vertices/],
    ["odd.dxf", () => text("0\nSECTION\n2"), /^error: Failed to import odd\.dxf: /],
    ["self.dxf", () => text(["0", "SECTION", "2", "BLOCKS", "0", "BLOCK", "2", "B", "0", "INSERT", "2", "B", "0", "ENDBLK", "0", "ENDSEC", "0", "SECTION", "2", "ENTITIES", "0", "INSERT", "2", "B", "0", "ENDSEC", "0", "EOF", ""].join("\n")), /inserts itself/],
    ["script.svg", () => text('<svg xmlns="http://www.w3.org/2000/svg"><script>alert(1)</script><image href="http://example.invalid/a.png"/></svg>'), /^error: Failed to import SVG: no shapes/],
  ])("%s fails alone with its message, the batch going on", async (name, make, message) => {
    const services = new RecordingServices();
    const started = performance.now();
    await importFiles([{ name, bytes: await make() }, { name: "ok.png", bytes: PNG }], services);
    expect(performance.now() - started).toBeLessThan(10_000);
    expect(services.reports.filter((r) => r.startsWith("error"))).toEqual([expect.stringMatching(message)]);
    expect(addedTypes(services)).toEqual(["Texture", "Image2d"]);
  });
});

describe("the import and export texts", () => {
  const tables = JSON.parse(readFileSync(join(import.meta.dirname, "..", "..", "assets", "i18n", "en.json"), "utf8")) as Record<string, Record<string, { text: string }>>;
  const sources = (folder: string): string[] =>
    readdirSync(folder).flatMap((name) => {
      const path = join(folder, name);
      if (statSync(path).isDirectory()) return sources(path);
      return name.endsWith(".ts") && !name.endsWith(".test.ts") ? [path] : [];
    });

  it("holds the English text of every call in the code", () => {
    const calls = sources(join(import.meta.dirname, "..")).flatMap((file) => {
      const code = readFileSync(file, "utf8");
      return [
        ...[...code.matchAll(/(import|export)Text\("([^"]+)", (?:"((?:[^"\\]|\\.)*)"|'([^']*)')\)/g)].map((m) => [m[1]!, m[2]!, m[3] !== undefined ? JSON.parse(`"${m[3]}"`) : m[4]]),
        ...[...code.matchAll(/meshText\("([^"]+)", "((?:[^"\\]|\\.)*)"\)/g)].map((m) => ["import", `mesh-import-dialog/${m[1]}`, JSON.parse(`"${m[2]}"`)]),
      ];
    });
    expect(calls.length).toBeGreaterThan(50);
    for (const [namespace, key, value] of calls) expect([key, tables[namespace!]?.[key!]?.text]).toEqual([key, value]);
  });
});
