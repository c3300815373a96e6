// The kind icons of the railway buildings, as the new-element dialog offers
// them with their kinds (a tower has one kind and no icon).
import { describe, expect, it } from "vitest";
import type { ParametricType } from "../framework/parametric_type";
import { ENGINE_SHED } from "./engine_shed";
import { kindDialogSetup } from "./insert_of_kind";
import { STATION } from "./station";
import { TOWER } from "./tower";
import { TRAIN_HALL } from "./train_hall";
import { WATER_TOWER } from "./water_tower";

const ICONS: [ParametricType, Record<string, string | undefined>][] = [
  [
    STATION,
    {
      halt: "M20 90V50l30-20 30 20v40ZM6 62h40M44 70v20M12 62v28",
      country: "M30 90V40l20-14 20 14v50ZM6 90V60h24M70 60h24v30M40 90V72h10v18",
      town: "M30 90V44l20-14 20 14v46ZM6 90V62h24M70 62h24v28M44 44V12l6-6 6 6v32M45 22h10",
    },
  ],
  [TOWER, { tower: undefined }],
  [TRAIN_HALL, { arch: "M8 90V50a42 42 0 0 1 84 0v40M8 50h84M20 90V70h60v20", gable: "M8 90V50l42-34 42 34v40M8 50h84M20 90V70h60v20" }],
  [
    ENGINE_SHED,
    {
      straight: "M10 92V44l40-30 40 30v48ZM24 92V60h16v32m12 0V60h16v32",
      ring: "M50 90a34 34 0 0 1-34-34l-8-40 42 20 42-20-8 40a34 34 0 0 1-34 34ZM24 30l26 12 26-12M50 42v48",
    },
  ],
  [
    WATER_TOWER,
    {
      masonry_tower: "M30 95V45h40v50M25 45h50v-25H25Zm25-25V8",
      steel_legs: "M30 45 20 95m50-50 10 50M25 45h50V15H25Zm5 25h40M32 60l36 20M68 60 32 80",
      timber_trestle: "M32 48v47m36-47v47M28 48h44V22H28Zm4 20h36M32 68l36 27M68 68 32 95",
    },
  ],
];

describe("kind icons", () => {
  it.each(ICONS.map(([type, icons]) => [type.typeName, type, icons] as const))("%s offers each kind with its icon in the new-element dialog", (_name, type, icons) => {
    const offered = kindDialogSetup({ dialogType: type.typeName, type }).kinds;
    expect(Object.fromEntries(offered.map((option) => [option.id, option.icons?.[0]]))).toEqual(icons);
    for (const option of offered) expect(option.icons?.length ?? 0).toBeLessThanOrEqual(1);
  });
});
