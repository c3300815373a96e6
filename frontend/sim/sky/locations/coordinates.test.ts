// Coordinate texts read and written.
import { expect, test } from "vitest";
import { distanceKm, formatCoordinates, parseCoordinates } from "./coordinates";

test.each([
  "47.37 N, 8.63 E",
  "47.37,8.63",
  "47°22'12″N 8°37'48″E",
  "N 47.37 E 8.63",
  "47.37; 8.63",
  "47,37 N 8,63 E",
  "47º 22’ 12” N, 8˚ 37′ 48'' E",
])("%s reads as about (47.37, 8.63)", (text) => {
  const read = parseCoordinates(text);
  expect(read).toBeDefined();
  expect(read![0]).toBeCloseTo(47.37, 6);
  expect(read![1]).toBeCloseTo(8.63, 6);
});

test.each([
  ["-33.87 151.21", [-33.87, 151.21]],
  ["33.87 S, 70.65 W", [-33.87, -70.65]],
  ["S 33°52' W 70°39'", [-(33 + 52 / 60), -(70 + 39 / 60)]],
])("%s reads with its signs", (text, expected) => {
  const read = parseCoordinates(text as string)!;
  expect(read[0]).toBeCloseTo((expected as number[])[0]!, 6);
  expect(read[1]).toBeCloseTo((expected as number[])[1]!, 6);
});

test.each([
  "47.37 O 8.63",
  "47.37 N",
  "47.37 N 8.63 E 9 W",
  "8.63 E, 47.37 N",
  "47°60' N 8° E",
  "91 N 8 E",
  "47 181",
  "",
  "1".repeat(201),
  "-47.37 N, 8.63 E",
])("%s fails", (text) => {
  expect(parseCoordinates(text)).toBeUndefined();
});

test("formatCoordinates(47.37, −8.63, 3) is 47.370° N, 8.630° W", () => {
  expect(formatCoordinates(47.37, -8.63, 3)).toBe("47.370° N, 8.630° W");
  expect(formatCoordinates(-33.5, 151.25, 1)).toBe("33.5° S, 151.3° E");
});

test("a degree of latitude is about 111.2 km", () => {
  expect(distanceKm(47, 8, 48, 8)).toBeCloseTo(111.195, 2);
});
