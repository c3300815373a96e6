// `Profile`: the cross-section of a library's 3-D track bodies — rail,
// sleeper, centre conductor and ballast sizes and materials — as typed
// parameters, each defaulting to a value derived from the module's scale,
// gauge, bedding width and road-bed flag.
import { ParametricElement } from "../../document/elements/parametric_element";
import type { PlanElement } from "../../document/elements/plan_element";
import { newMaterialData, type MaterialData } from "../../document/properties/material_value";
import { DEFAULT_BEDDING, DEFAULT_GAUGE } from "./rail";

export type CenterConductor = "none" | "continuous" | "studs";

export interface TrackProfileValues {
  railWidth: number;
  railHeight: number;
  railHeadWidth: number;
  railHeadHeight: number;
  railWebThickness: number;
  railFootHeight: number;
  railMaterial: MaterialData;
  railTopMaterial: MaterialData;
  sleeperLength: number;
  sleeperWidth: number;
  sleeperDistance: number;
  sleeperHeight: number;
  sleeperMaterial: MaterialData;
  centerConductor: CenterConductor;
  centerConductorWidth: number;
  centerConductorHeight: number;
  ballastTopWidth: number;
  ballastBottomWidth: number;
  ballastHeight: number;
  ballastMaterial: MaterialData;
  ballastHollow: boolean;
  ballastWallThickness: number;
}

/** What the defaults are derived from. */
export interface ProfileBasis {
  scale: number | undefined;
  gauge: number;
  bedding: number | undefined;
  roadbed: boolean;
}

const NOMINAL_SCALE = 87;
const LENGTHS = [
  "railWidth",
  "railHeight",
  "railHeadWidth",
  "railHeadHeight",
  "railWebThickness",
  "railFootHeight",
  "sleeperLength",
  "sleeperWidth",
  "sleeperDistance",
  "sleeperHeight",
  "centerConductorWidth",
  "centerConductorHeight",
  "ballastTopWidth",
  "ballastBottomWidth",
  "ballastHeight",
  "ballastWallThickness",
] as const;
const MATERIALS = ["railMaterial", "railTopMaterial", "sleeperMaterial", "ballastMaterial"] as const;

const hundredths = (v: number) => Math.round(v * 100) / 100;

function builtin(id: string): MaterialData {
  return { ...newMaterialData(), id };
}

/** The light metal grey of rail heads. */
function railTop(): MaterialData {
  return { ...newMaterialData(), color: { r: 0xc9 / 255, g: 0xcd / 255, b: 0xd2 / 255, a: 1 }, metalness: 1, roughness: 0.12 };
}

/** The profile a module gets without a `Profile` of its own, or the defaults of every parameter. */
export function defaultTrackProfile(basis: ProfileBasis): TrackProfileValues {
  const scale = basis.scale !== undefined && basis.scale > 0 ? basis.scale : NOMINAL_SCALE;
  const gauge = basis.gauge > 0 ? basis.gauge : DEFAULT_GAUGE;
  const f = NOMINAL_SCALE / scale;
  const k = Math.min(f, (gauge * 0.3) / 2.5);
  const sleeperLength =
    basis.bedding === undefined ? 29.7 : Math.min(1.8 * gauge, Math.max(gauge + 5.3 * k, basis.bedding));
  let ballastTopWidth = sleeperLength + 2 * 4.7 * f;
  let ballastBottomWidth = ballastTopWidth + 2 * 10 * f;
  if (basis.roadbed && basis.bedding !== undefined && basis.bedding > sleeperLength) {
    ballastTopWidth = sleeperLength;
    ballastBottomWidth = basis.bedding;
  }
  return {
    railWidth: hundredths(2.1 * k),
    railHeight: hundredths(2.5 * k),
    railHeadWidth: hundredths(1.1 * k),
    railHeadHeight: hundredths(0.7 * k),
    railWebThickness: hundredths(0.5 * k),
    railFootHeight: hundredths(0.5 * k),
    railMaterial: builtin("iron"),
    railTopMaterial: railTop(),
    sleeperLength: hundredths(sleeperLength),
    sleeperWidth: hundredths(3 * f),
    sleeperDistance: hundredths(18 * f),
    sleeperHeight: hundredths(Math.max(0.8, (150 / scale) * 1.15)),
    sleeperMaterial: builtin("oak"),
    centerConductor: "none",
    centerConductorWidth: hundredths(2 * f),
    centerConductorHeight: hundredths(0.6 * f),
    ballastTopWidth: hundredths(ballastTopWidth),
    ballastBottomWidth: hundredths(ballastBottomWidth),
    ballastHeight: hundredths(8 * f),
    ballastMaterial: builtin("granite"),
    ballastHollow: false,
    ballastWallThickness: hundredths(2 * f),
  };
}

export class TrackProfile extends ParametricElement {
  override type = "Profile";
  /** The module's values the defaults follow; set when the module is read or changes. */
  declare basis: ProfileBasis;

  protected override resetState(): void {
    super.resetState();
    this.kind = "profile";
    this.basis = { scale: undefined, gauge: DEFAULT_GAUGE, bedding: DEFAULT_BEDDING, roadbed: false };
  }

  override assignFrom(source: PlanElement): void {
    super.assignFrom(source);
    this.basis = { ...(source as TrackProfile).basis };
  }

  /** Follows a change of the module's scale, gauge, bedding or road bed. */
  setBasis(basis: ProfileBasis): void {
    this.basis = { ...basis };
    this.markModified(true);
  }

  /** Every parameter: the stored value where there is one, else its default. */
  values(): TrackProfileValues {
    const values = defaultTrackProfile(this.basis);
    for (const name of LENGTHS) {
      const stored = this.parameters.get(name, "f");
      if (stored !== undefined) values[name] = stored;
    }
    for (const name of MATERIALS) {
      const stored = this.parameters.get(name, "material");
      if (stored !== undefined) values[name] = stored;
    }
    const conductor = this.parameters.get("centerConductor", "s");
    if (conductor === "none" || conductor === "continuous" || conductor === "studs") values.centerConductor = conductor;
    const hollow = this.parameters.get("ballastHollow", "b");
    if (hollow !== undefined) values.ballastHollow = hollow;
    return values;
  }
}
