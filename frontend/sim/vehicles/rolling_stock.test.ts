// The shipped rolling-stock library: the file is what its writer gives
// (QUARN_UPDATE_GOLDEN=1 rewrites it) and reads back as the shipped
// definitions, each with its chassis and a body of its own.
import { existsSync, readFileSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";
import { encodeUtf8 } from "../../document/syntax/encodings";
import { definitionRegistry, rollingStockBytes } from "../testing/rolling_stock";
import { readRollingStock, ROLLING_STOCK_ASSET } from "./rolling_stock";
import { SHIPPED_VEHICLES } from "./vehicle_definitions";

const assets = join(dirname(fileURLToPath(import.meta.url)), "..", "..", "assets");

describe("shipped rolling stock", () => {
  it("is the file its writer gives and reads back as the shipped vehicles with their chassis and bodies", () => {
    const written = rollingStockBytes();
    const path = join(assets, ROLLING_STOCK_ASSET);
    if (process.env["QUARN_UPDATE_GOLDEN"] === "1") writeFileSync(path, written);
    expect(existsSync(path), `${ROLLING_STOCK_ASSET} is missing; QUARN_UPDATE_GOLDEN=1 writes it`).toBe(true);
    const shipped = new Uint8Array(readFileSync(path));
    expect(new TextDecoder().decode(shipped)).toBe(new TextDecoder().decode(written));
    const read = readRollingStock(shipped, definitionRegistry());
    expect([...read.keys()]).toEqual(SHIPPED_VEHICLES.map((definition) => definition.key));
    for (const definition of SHIPPED_VEHICLES) {
      const loaded = read.get(definition.key)!;
      expect([loaded.label, loaded.chassis]).toEqual([definition.label, definition.chassis]);
      expect(loaded.bodyMeshes!.scale).toBe(1);
      // The body spans the vehicle's length within its buffers, from the underframe up to its roof.
      const box = loaded.bodyMeshes!.mesh.bounds();
      expect(box.upper.x - box.lower.x).toBeCloseTo(definition.chassis.length, 6);
      expect(box.upper.z).toBeCloseTo(definition.body.height, 6);
    }
  });

  it.each([
    ["not a document", "no"],
    ["another root", "<Plan/>"],
  ])("refuses bytes that are %s", (_name, text) => {
    expect(() => readRollingStock(encodeUtf8(text), definitionRegistry())).toThrow(/^rolling stock: /);
  });

  it("takes only definitions whose ids begin with quarn.", () => {
    const text = new TextDecoder().decode(rollingStockBytes()).replace('id="quarn.coach"', 'id="coach"');
    expect([...readRollingStock(encodeUtf8(text), definitionRegistry()).keys()]).toEqual(["quarn.tankLocomotive", "quarn.freightWagon"]);
  });
});
