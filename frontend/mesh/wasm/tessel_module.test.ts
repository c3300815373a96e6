import { describe, expect, it } from "vitest";
import { TesselModule } from "./tessel_module";

const name = (text: string) => [text.length, ...new TextEncoder().encode(text)];
const section = (id: number, content: number[]) => [id, content.length, ...content];

/** A module with the library's five exports whose `tessel_run` always traps. */
function trappingModuleBytes(): Uint8Array {
  const types = [4, 0x60, 1, 0x7f, 1, 0x7f, 0x60, 2, 0x7f, 0x7f, 1, 0x7f, 0x60, 1, 0x7f, 0, 0x60, 0, 1, 0x7f];
  const exports = [5, ...name("memory"), 2, 0, ...name("tessel_alloc"), 0, 0, ...name("tessel_run"), 0, 1, ...name("tessel_free_result"), 0, 2, ...name("tessel_version"), 0, 3];
  const bodies = [4, 4, 0, 0x41, 16, 0x0b, 3, 0, 0x00, 0x0b, 2, 0, 0x0b, 4, 0, 0x41, 1, 0x0b];
  return Uint8Array.from([
    0x00, 0x61, 0x73, 0x6d, 1, 0, 0, 0,
    ...section(1, types),
    ...section(3, [4, 0, 1, 2, 3]),
    ...section(5, [1, 0, 1]),
    ...section(7, exports),
    ...section(10, bodies),
  ]);
}

describe("TesselModule", () => {
  it("a trap rejects that request with the trap's text and the module is instantiated afresh", async () => {
    const { module, instance } = await WebAssembly.instantiate(trappingModuleBytes().buffer as ArrayBuffer, {});
    const tessel = TesselModule.from(module, instance)!;
    expect(tessel).toBeDefined();
    const memory = () => (tessel as unknown as { exports: { memory: WebAssembly.Memory } }).exports.memory;
    const before = memory();
    expect(() => tessel.run(new Uint8Array(8))).toThrow("unreachable");
    expect(memory()).not.toBe(before);
    expect(() => tessel.run(new Uint8Array(8))).toThrow("unreachable");
  });

  it("refuses a module whose exports are not the library's", async () => {
    const { module, instance } = await WebAssembly.instantiate(Uint8Array.from([0x00, 0x61, 0x73, 0x6d, 1, 0, 0, 0]).buffer as ArrayBuffer, {});
    expect(TesselModule.from(module, instance)).toBeUndefined();
  });
});
