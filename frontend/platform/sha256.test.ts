import { createHash } from "node:crypto";
import { describe, expect, it } from "vitest";
import { randomBytes, seededRandom } from "./archive/testing/samples";
import { sha256, toHex } from "./sha256";

describe("sha256", () => {
  it.each([
    ["", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"],
    ["abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"],
    ["abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"],
    [
      "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
      "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1",
    ],
    ["a".repeat(1000), "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3"],
    ["a".repeat(1_000_000), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"],
  ])("gives the published digest of %j", (text, hex) => {
    expect(toHex(sha256(text))).toBe(hex);
    const hash = sha256();
    for (let at = 0; at < text.length; at += 997) hash.update(text.slice(at, at + 997));
    expect(toHex(hash.digest())).toBe(hex);
  });

  it("agrees with node:crypto over random lengths fed at random points", () => {
    const next = seededRandom(21);
    for (let round = 0; round < 200; round++) {
      const bytes = randomBytes(next() % 700, round);
      const hash = sha256();
      for (let at = 0; at < bytes.length; ) {
        const piece = next() % 150;
        hash.update(bytes.subarray(at, at + piece));
        at += piece;
      }
      expect(toHex(hash.digest())).toBe(createHash("sha256").update(bytes).digest("hex"));
    }
  });

  it("refuses an update after the digest and answers the same digest again", () => {
    const hash = sha256().update("abc");
    const first = hash.digest();
    expect(() => hash.update("d")).toThrow("sha256: cannot update after digest()");
    expect(hash.digest()).toEqual(first);
  });
});
