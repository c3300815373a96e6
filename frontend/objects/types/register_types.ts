// Registers the parametric object types over the kept types of the same names.
import type { ElementRegistry } from "../../document/elements/element_registry";
import { ParametricObject } from "../framework/parametric_object";
import type { ParametricType } from "../framework/parametric_type";
import { BRIDGE } from "../bridges/bridge";
import { BOARD } from "../paths/board";
import { TUNNEL } from "../paths/tunnel";
import { VCUT } from "../paths/vcut";
import { VIADUCT } from "../paths/viaduct";
import { TracksideObject } from "../trackside/trackside_object";
import { TRACKSIDE_TYPES } from "../trackside/trackside_types";
import { LOFT } from "../loft/loft";
import { CHASSIS } from "./chassis";
import { CHIMNEY } from "./chimney";
import { TREE } from "./tree";
import { BUILDING } from "./building";
import { DOORS } from "./doors";
import { WINDOWS } from "./windows";
import { CANOPY } from "./canopy";
import { PLATFORM } from "./platform";
import { STAIRS } from "./stairs";
import { SEATS } from "./seats";
import { AWNING } from "./awning";
import { BALCONY } from "./balcony";
import { BLINDS } from "./blinds";
import { LADDER } from "./ladder";
import { ENGINE_SHED } from "./engine_shed";
import { WATER_TOWER } from "./water_tower";
import { TOWER } from "./tower";
import { STATION } from "./station";
import { TRAIN_HALL } from "./train_hall";
import { TELESCOPE } from "./telescope";
import { CONNECTOR } from "./connector";

import { ACTION_BUTTON, ACTION_BUTTON_TYPE } from "../props/action_button";
import { ActionButtonObject } from "../props/action_button_object";
import { CLOCK } from "../props/clock";
import { LAMP } from "../props/lamp";
import { WATER_TREATMENT_BASIN } from "../props/water_treatment_basin";
import { WIND_TURBINE } from "../props/wind_turbine";
import { CAMERA } from "../props/camera";
import { CAROUSEL } from "../props/carousel";
import { SOLAR_ROOF } from "../props/solar_roof";
import { SLIDER } from "../props/slider";
import { QUADRUPED } from "../props/quadruped";

export const PARAMETRIC_TYPES: readonly ParametricType[] = [CHIMNEY, BRIDGE, BOARD, TUNNEL, VIADUCT, VCUT, LOFT, CHASSIS, TREE, BUILDING, DOORS, WINDOWS, CANOPY, PLATFORM, STAIRS, SEATS, AWNING, BALCONY, BLINDS, LADDER, ENGINE_SHED, WATER_TOWER, TOWER, STATION, TRAIN_HALL, TELESCOPE, CONNECTOR, ACTION_BUTTON, CLOCK, LAMP, CAMERA, WATER_TREATMENT_BASIN, WIND_TURBINE, SOLAR_ROOF, CAROUSEL, SLIDER, QUADRUPED, ...TRACKSIDE_TYPES.map((entry) => entry.type)];

export function registerParametricTypes(registry: ElementRegistry): void {
  for (const type of [CHIMNEY, BRIDGE, BOARD, TUNNEL, VIADUCT, VCUT, LOFT, CHASSIS, TREE, BUILDING, DOORS, WINDOWS, CANOPY, PLATFORM, STAIRS, SEATS, AWNING, BALCONY, BLINDS, LADDER, ENGINE_SHED, WATER_TOWER, TOWER, STATION, TRAIN_HALL, TELESCOPE, CONNECTOR, CLOCK, LAMP, CAMERA, WATER_TREATMENT_BASIN, WIND_TURBINE, SOLAR_ROOF, CAROUSEL, SLIDER, QUADRUPED]) registry.register(type.typeName, () => new ParametricObject(type));
  registry.register(ACTION_BUTTON_TYPE, () => new ActionButtonObject());
  for (const { type, behaviour } of TRACKSIDE_TYPES) registry.register(type.typeName, () => new TracksideObject(type, behaviour));
}
