import { execFileSync } from "node:child_process";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { DocumentNode } from "../../document/syntax/document_node";
import { readDocumentText } from "../../document/syntax/layout_reader";
import { writeDocument } from "../../document/syntax/layout_writer";
import type { FileStore } from "../../platform/settings/user_file_collection";
import type { SyncSide } from "../../platform/settings/synced_collection";
import { chassisLayout } from "./chassis";
import { UserVehicles } from "./user_vehicles";
import { definitionFromNode, definitionHash, readVehicleFile, vehicleFileBytes, vehicleFileName, vehicleNameProblem } from "./vehicle_files";

afterEach(() => vi.restoreAllMocks());

class MemoryStore implements FileStore {
  readonly files = new Map<string, Uint8Array>();
  failWrites = false;
  failDeletes = false;
  constructor(readonly name: string) {}
  async list() {
    return [...this.files.keys()];
  }
  async read(name: string) {
    return this.files.get(name) ?? null;
  }
  async write(name: string, bytes: Uint8Array) {
    if (this.failWrites) throw new Error("disk full");
    this.files.set(name, bytes);
  }
  async delete(name: string) {
    if (this.failDeletes) throw new Error("read-only disk");
    this.files.delete(name);
  }
}

const memorySide = (): SyncSide & { files: MemoryStore; trash: MemoryStore } => ({ files: new MemoryStore("vehicles"), trash: new MemoryStore("vehicles-trash"), meta: new MemoryStore("vehicles-deleted") });

/** A definition with a group and a chassis; an empty `innerId` leaves their ids out. */
function definition(id: string, innerId = "12", length = "14000"): DocumentNode {
  const ids = (value: string) => (innerId === "" ? "" : ` id="${value}"`);
  return readDocumentText(
    `<RepObject id="${id}" label="${id}"><Group${ids(innerId)}><Chassis${ids("3")}><parameters><f id="length" value="${length}"/>` +
      `<array id="axleGroups"><map><f id="centreX" value="-3000"/><i id="axles" value="1"/></map><map><f id="centreX" value="3000"/><i id="axles" value="2"/><s id="bogie" value="wobbly"/></map></array>` +
      `</parameters></Chassis></Group></RepObject>`,
  )!;
}

describe("vehicle files", () => {
  it("hashes the definition like sha256sum does the text without digit-only ids; such ids do not count, others do", () => {
    const hash = definitionHash(definition("Mine"));
    // The same definition written without the ids made of digits, hashed by the system's tool.
    const text = writeDocument(definition("Mine", ""), true);
    expect(text).not.toMatch(/id="\d+"/);
    expect(hash).toBe(execFileSync("sha256sum", { input: text }).toString().slice(0, 64));
    expect(definitionHash(definition("Mine", "99"))).toBe(hash);
    expect(definitionHash(definition("Mine", "g1"))).not.toBe(hash);
    expect(definitionHash(definition("Mine", "12", "15000"))).not.toBe(hash);
  });

  it.each([
    ["", "empty"],
    ["   ", "empty"],
    ["quarn.myLoco", "reserved"],
    [" Mine ", "taken"],
    ["Yours", undefined],
  ])("a vehicle named %j: %s", (name, problem) => {
    expect(vehicleNameProblem(name, (n) => n === "Mine")).toBe(problem);
  });

  it.each([
    ["Class 7", [], "Class 7.qzf"],
    ["Class 7", ["Class 7.qzf", "Class 7-2.qzf"], "Class 7-3.qzf"],
    ["../up/and\\away", [], "_up_and_away.qzf"],
    ["bell\u0007", [], "bell_.qzf"],
  ])("names the file of %j (taken %j) %j", (id, taken, expected) => {
    const name = vehicleFileName(id, taken);
    expect(name).toBe(expected);
    expect(name).not.toMatch(/[\\/]|\.\.|[\u0000-\u001f]/);
  });

  it("reads a vehicle file back and skips other files and shipped names with a warning", () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    expect(readVehicleFile(vehicleFileBytes(definition("Mine"), 5), "Mine.qzf")?.["id"]).toBe("Mine");
    expect(readVehicleFile(vehicleFileBytes(definition("quarn.coach"), 5), "coach.qzf")).toBeUndefined();
    expect(readVehicleFile(new TextEncoder().encode('<Plan version="5"/>'), "plan.qzf")).toBeUndefined();
    expect(readVehicleFile(new Uint8Array([1, 2, 3]), "noise.qzf")).toBeUndefined();
    expect(warn.mock.calls.map((call) => call[0])).toEqual(["Not a vehicle of the user's, ignored: coach.qzf", "Not a vehicle of the user's, ignored: plan.qzf", "Not a vehicle of the user's, ignored: noise.qzf"]);
  });

  it("reads the running gear of the first chassis: values in range, unknown choices as defaults", () => {
    const read = definitionFromNode(definition("Mine", "12", "250000"))!;
    expect([read.key, read.label, read.chassis.length]).toEqual(["Mine", "Mine", 100_000]);
    expect(read.chassis.axleGroups.map((g) => [g.centreX, g.axles, g.wheelbase, g.bogie])).toEqual([[-3000, 1, 0, "none"], [3000, 2, 2500, "plain"]]);
    expect(chassisLayout(read.chassis).frontBogiePosition).toBe(53_000);
    expect(definitionFromNode(readDocumentText('<RepObject id="x"><Group/></RepObject>')!)).toBeUndefined();
  });
});

describe("the user's vehicles", () => {
  it("saves a vehicle, adopts it on loading, and tells the user", async () => {
    const side = memorySide();
    const vehicles = new UserVehicles(side, () => 1000);
    const told = vi.fn();
    vehicles.onChange(told);
    expect(await vehicles.save(definition("Mine"))).toEqual({ ok: true, level: "info", message: 'Vehicle "Mine" saved to your vehicles' });
    expect([...side.files.files.keys()]).toEqual(["Mine.qzf"]);
    expect(told).toHaveBeenCalled();
    side.files.files.set("stray.qzf", vehicleFileBytes(definition("quarn.stray"), 1));
    vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const again = new UserVehicles(side);
    await again.load();
    expect(again.list()).toEqual(["Mine"]);
    expect(again.hash("Mine")).toBe(definitionHash(definition("Mine")));
  });

  it("keeps a vehicle it could not store for the session and says why", async () => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    const side = memorySide();
    side.files.failWrites = true;
    const vehicles = new UserVehicles(side);
    expect((await vehicles.save(definition("Mine"))).message).toBe('Could not store vehicle "Mine": disk full. It is yours for this session only.');
    expect(vehicles.has("Mine")).toBe(true);
    expect((await new UserVehicles(null).save(definition("Mine"))).message).toBe('Could not store vehicle "Mine": there is nowhere to keep your vehicles. It is yours for this session only.');
  });

  it("restores an earlier version from the trash, and says when the trash no longer holds it", async () => {
    let time = 100;
    const side = memorySide();
    const vehicles = new UserVehicles(side, () => time++);
    await vehicles.save(definition("Mine", "1", "14000"));
    await vehicles.save(definition("Mine", "1", "15000"));
    const [stamp] = await vehicles.earlierVersions("Mine");
    expect(stamp).toBeDefined();
    expect((await vehicles.restore("Mine", stamp!)).ok).toBe(true);
    expect(vehicles.hash("Mine")).toBe(definitionHash(definition("Mine", "1", "14000")));
    expect(await vehicles.restore("Mine", 7)).toEqual({ ok: false, level: "error", message: "Earlier version no longer available: Mine" });
  });

  it("answers whether a removal went everywhere: a place that cannot delete the file makes it false, the vehicle leaves the list all the same", async () => {
    const side = memorySide();
    let time = 1000;
    const vehicles = new UserVehicles(side, () => time++);
    await vehicles.save(definition("Mine"));
    await vehicles.save(definition("Other"));
    expect(await vehicles.remove("Mine")).toBe(true);
    side.files.failDeletes = true;
    const logged = vi.spyOn(console, "error").mockImplementation(() => undefined);
    expect(await vehicles.remove("Other")).toBe(false);
    expect(logged).toHaveBeenCalledOnce();
    expect(vehicles.list()).toEqual([]);
    // Removing one that is not there is no failure.
    expect(await vehicles.remove("Mine")).toBe(true);
  });
});
