// The table of element types the page registers at start-up. Types whose own
// behaviour is built elsewhere start as kept elements of their family: they
// read and write their place, kind and parameters and keep every other
// attribute and child unchanged.
import { LinkRef } from "../links/link_ref";
import { ProviderSlot } from "../links/provider_slot";
import { ParameterSet } from "../properties/parameter_set";
import type { ElementRegistry } from "./element_registry";
import { ParametricElement } from "./parametric_element";
import { PlanElement, type ElementFactory } from "./plan_element";
import { PositionedElement, type ScalingMode } from "./positioned_element";
import { DRAWING_TYPES } from "../drawing/drawing_types";
import { BillboardTree } from "./billboard_tree";
import { GroupElement } from "./group_element";
import { RefElement } from "./ref_element";
import { TextureElement } from "./texture_element";
import { TrainElement } from "./train_elements";
import { TriElement } from "./tri_element";

/** A positioned element whose type-specific attributes are kept as they were read. */
export class KeptPositionedElement extends PositionedElement {
  protected override isQuietlyKept(): boolean {
    return true;
  }

  /** What its kept attributes mean is not known here, so a scale could not reach them. */
  override scalingMode(): ScalingMode {
    return "none";
  }
}

/** A parametric element whose type-specific attributes are kept as they were read. */
export class KeptParametricElement extends ParametricElement {
  protected override isQuietlyKept(): boolean {
    return true;
  }
}

export type ElementFamily = "P" | "X" | "R";

const PLAIN_TYPES = [
  "Properties",
  "PlanProperties",
  "Layers",
  "Texture",
  "Lib",
  "ObjectRepository",
  "CarriedVehicle",
  "Module",
  "Rail",
  "Trains",
  "Train",
];

const POSITIONED_TYPES = [
  "Group",
  "Ref",
  "Tri",
  "BillboardTree",
  "CsgNode",
  "RepObject",
  "RefExt",
  "LSeg",
  "CSeg",
  "BezSeg",
  "Building",
  "Pole",
];

const PARAMETRIC_TYPES = [
  "SolidPrimitive",
  "Profile",
  "TrackAnnotation",
  "PropPole",
  "PropTree",
  "PropBuilding",
  "ParamBarrier",
  "ParamSignal",
  "WindTurbine",
  "SolarRoofHorizon",
  "ActionButton",
  "Clock",
  "Lamp",
  "Camera",
  "WaterTreatmentBasin",
  "ParamVCut",
  "ParamBoard",
  "ParamViaduct",
  "ParamConnector",
  "ParamTunnel",
  "ParamWindows",
  "ParamDoors",
  "ParamBlinds",
  "ParamAwning",
  "ParamBalcony",
  "ParamChimney",
  "ParamWaterTower",
  "ParamCanopy",
  "ParamTower",
  "ParamEngineShed",
  "ParamPlatform",
  "ParamStation",
  "ParamTrainHall",
  "ParamLoft",
  "ParamStairs",
  "ParamLadder",
  "ParamSeats",
  "ParamTelescope",
  "ParamBridge",
  "ParamCarousel",
  "ParamSlider",
  "ParametricTerrain",
  "Chassis",
  "Walker",
  "Car",
  "Boat",
  "Tank",
  "Drone",
  "Glider",
];

/** The types of this folder whose own behaviour is built; the others start as kept elements. */
const BUILT_TYPES: Readonly<Record<string, ElementFactory>> = {
  Texture: () => new TextureElement(),
  Tri: () => new TriElement(),
  BillboardTree: () => new BillboardTree(),
  Group: () => new GroupElement(),
  Ref: () => new RefElement(),
  Train: () => new TrainElement(),
};

/** One factory serves both mesh tags. */
const triangleMesh: ElementFactory = () => new KeptPositionedElement();

/** Every registered type with its family; 87 type names. */
export function elementTypeTable(): { type: string; family: ElementFamily; factory: ElementFactory }[] {
  return [
    { type: "ProviderSlot", family: "P", factory: () => new ProviderSlot() },
    { type: "LinkRef", family: "P", factory: () => new LinkRef() },
    { type: "parameters", family: "P", factory: () => new ParameterSet() },
    ...PLAIN_TYPES.map((type) => ({ type, family: "P" as const, factory: BUILT_TYPES[type] ?? (() => new PlanElement()) })),
    ...DRAWING_TYPES,
    ...POSITIONED_TYPES.map((type) => ({ type, family: "X" as const, factory: BUILT_TYPES[type] ?? (() => new KeptPositionedElement()) })),
    { type: "TriangleMesh", family: "X", factory: triangleMesh },
    { type: "SolidMesh", family: "X", factory: triangleMesh },
    ...PARAMETRIC_TYPES.map((type) => ({ type, family: "R" as const, factory: () => new KeptParametricElement() })),
  ];
}

/** Registers every element type; types that bring their own class register it over the kept one later. */
export function registerElementTypes(registry: ElementRegistry): void {
  for (const { type, factory } of elementTypeTable()) registry.register(type, factory);
}
