import { describe, expect, it } from "vitest";
import { Pose } from "../../platform/core/pose";
import { Vec3 } from "../../platform/core/vec3";
import {
  formatColor,
  formatNumber,
  formatPose,
  formatVec2,
  formatVec3,
  parseColor,
  parsePose,
  parseVec2,
  parseVec3,
} from "./attribute_texts";

describe("number texts", () => {
  it.each([
    [1.5, "1.5"],
    [2, "2"],
    [1e-12, "0"],
    [-1e-12, "0"],
    [-0, "0"],
    [0.1 + 0.2, "0.3"],
    [-3.25, "-3.25"],
    [1 / 3, "0.3333333333"],
    [12.00000000004, "12"],
  ])("%s is written %s", (value, text) => {
    expect(formatNumber(value)).toBe(text);
  });
});

describe("vector and pose texts", () => {
  it.each([
    ["1,2,3", false, { x: 1, y: 2, z: 3 }],
    ["1,2,3", true, { x: 1, y: 3, z: 2 }],
    ["1,,x", false, { x: 1, y: 0, z: 0 }],
    ["4", false, { x: 4, y: 0, z: 0 }],
    ["", false, { x: 0, y: 0, z: 0 }],
  ])("%s (legacy %s) reads as %o", (text, legacy, vector) => {
    expect(parseVec3(text, legacy)).toEqual(vector);
  });

  it("writes vectors without blanks, the legacy form as x,z,y", () => {
    expect(formatVec3({ x: 1, y: 2.5, z: -0 })).toBe("1,2.5,0");
    expect(formatVec3({ x: 1, y: 2, z: 3 }, true)).toBe("1,3,2");
    expect(formatVec2({ x: 0.1 + 0.2, y: 7 })).toBe("0.3,7");
    expect(parseVec2("3,abc")).toEqual({ x: 3, y: 0 });
  });

  it("pose parts default to the origin, x and y", () => {
    expect(parsePose("1,2,3")).toEqual({
      position: { x: 1, y: 2, z: 3 },
      direction: { x: 1, y: 0, z: 0 },
      up: { x: 0, y: 1, z: 0 },
    });
    const pose = new Pose(new Vec3(1, 2, 3), new Vec3(0, 1, 0), new Vec3(0, 0, 1));
    expect(formatPose(pose)).toBe("1,2,3;0,1,0;0,0,1");
    expect(parsePose(formatPose(pose, true), true)).toEqual(pose);
  });
});

describe("colour texts", () => {
  it.each([
    ["ff8000", { r: 1, g: 128 / 255, b: 0, a: 1 }],
    ["#ff800080", { r: 1, g: 128 / 255, b: 0, a: 128 / 255 }],
    ["#f80", { r: 1, g: 136 / 255, b: 0, a: 1 }],
    ["FF8000", { r: 1, g: 128 / 255, b: 0, a: 1 }],
  ])("%s reads", (text, color) => {
    expect(parseColor(text)).toEqual(color);
  });

  it.each(["", "ff80", "ff80zz", "#12345"])("%s is not a colour", (text) => {
    expect(parseColor(text)).toBeUndefined();
  });

  it("writes two lowercase digits per channel, rounded and clamped", () => {
    expect(formatColor({ r: 1.2, g: 0.5, b: -1, a: 1 })).toBe("ff8000ff");
    expect(formatColor({ r: 1, g: 0.5, b: 0, a: 1 }, "translucent")).toBe("ff8000");
    expect(formatColor({ r: 1, g: 0.5, b: 0, a: 0.5 }, "translucent")).toBe("ff800080");
  });
});
