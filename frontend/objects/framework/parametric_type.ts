// `ParametricType`: what one parametric type provides to the shared element
// (`ParametricObject`): its kinds, flags and the optional hooks, each with
// its default — parts, plan shapes, carve bodies, link points, handles,
// mirror correction, static parameters, animation and clicks.
import type { Mat4 } from "../../platform/core/mat4";
import type { Ray } from "../../platform/core/geometry3";
import type { Vec3 } from "../../platform/core/vec3";
import type { Rgba } from "../../document/syntax/attribute_texts";
import type { ParameterSet } from "../../document/properties/parameter_set";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import type { PictureCanvas } from "../../render/textures/page_texture_manager";
import type { KindDescriptor, ParameterHandle } from "./parameter_declaration";
import type { ParameterView } from "./parameter_view";

/** A 2-D outline in the element frame (prototype millimetres, plan units for `planUnits` types) with its colour. */
export interface PlanShape {
  points: readonly { x: number; y: number }[];
  color: Rgba;
  /** Dash pattern of the outline; solid when none. */
  dash?: readonly number[];
  /** An open line instead of a closed outline. */
  open?: boolean;
  /** A four-cornered shape filled with a picture instead of its colour: the texture id and a uv per corner. */
  texture?: { id: string; uvs: readonly (readonly [number, number])[] };
}

/** A line of a type's wireframe outline: points in the element frame (prototype millimetres), closed or open. */
export interface OutlineLine {
  points: readonly Vec3[];
  closed: boolean;
}

/** A coloured open line the 3-D views draw beside the body: points in the element frame. */
export interface SceneLine {
  points: readonly Vec3[];
  color: Rgba;
  /** Drawn only while the element is not selected (an outline the selection marker stands in for). */
  unselectedOnly?: boolean;
}

/** Where other elements attach: position and direction in the element frame. */
export interface LinkPoint {
  id: string;
  kind: number;
  name: string;
  position: Vec3;
  direction: Vec3;
  up?: Vec3;
}

/** A frame the type offers to children through their `frame` attribute: its name and its placement in the element frame (prototype millimetres). */
export interface NamedFrame {
  name: string;
  transform: Mat4;
}

/**
 * A part that moves with the element's opening fraction: its meshes (element
 * frame, prototype millimetres, closed position), the label name of its
 * frame ("ParamBridge/frame.leaf") and its placement for a fraction.
 */
export interface MovingPart {
  label: string;
  meshes: TriMesh[];
  placement(fraction: number): Mat4;
}

/** What a type with moving parts builds: the fixed parts and the moving ones. */
export interface MovingStructure {
  fixed: TriMesh[];
  moving: MovingPart[];
}

/** The run-time state an animated element keeps in memory (never in the document). */
export interface AnimationInputs {
  /** The value of a condition text now. */
  condition(text: string): boolean;
  /** The simulation time of the view in milliseconds since the epoch; the wall clock's when none is given. */
  timeMs?(): number;
}

export interface ParametricType {
  typeName: string;
  /** The first kind is the fallback for unknown ids. */
  kinds: readonly KindDescriptor[];
  solid?: boolean;
  /** Subtracts its carve bodies from its parent. */
  carver?: boolean;
  /** Others can be installed into it (every solid type unless it says no). */
  host?: boolean;
  interactive?: boolean;
  /** Whether the element animates: for all elements of the type, or by its parameters. */
  animated?: boolean | ((view: ParameterView) => boolean);
  /** The plan shapes do not follow the animation (a walking figure is drawn in its rest pose): its steps change nothing the plan view shows. */
  planStill?: boolean;
  /** "surface": dragged, it rests on a face of another element; for all elements of the type, or by its parameters. */
  mountMode?: MountMode | ((view: ParameterView) => MountMode);
  staticParameters?: readonly string[];
  /**
   * Builds in plan units (model millimetres) instead of prototype
   * millimetres: the element frame carries no scale, and the hooks that
   * build geometry divide lengths by the plan scale they are given (1 when
   * none is given).
   */
  planUnits?: boolean;
  /** The meshes making up the object, element frame, prototype millimetres (plan units with `planUnits`). */
  buildParts(view: ParameterView, planScale?: number): TriMesh[];
  /** The body is the union of the parts (through the mesh operations), minus `bodySubtrahends`. */
  buildsByUnion?: boolean;
  bodySubtrahends?(view: ParameterView, planScale?: number): TriMesh[];
  handles?(view: ParameterView): readonly ParameterHandle[];
  /** Told after every stored value (by its path), for types that keep derived parameters in step. */
  parameterChanged?(view: ParameterView, path: string): void;
  /** Told after the kind changed, for types whose stored values belong to the kind. */
  kindChanged?(parameters: ParameterSet): void;
  isParameterShown?(name: string, view: ParameterView): boolean;
  /**
   * Writes out the entries a list parameter stands for while it stores none
   * (a chassis without axle groups runs on two default axles), so that the
   * list's table shows what is drawn and an edit of it starts from there.
   */
  impliedEntries?(view: ParameterView, name: string): void;
  planShapes?(view: ParameterView, planScale?: number): PlanShape[];
  carveBodies?(view: ParameterView, planScale?: number): TriMesh[];
  /** The mesh's reach below z = 0 is the element's depth below its placement: it rests that much higher on a surface. */
  reportsDepth?: boolean;
  /** The wireframe outline of the body: lines that show its shape. */
  wireframe?(view: ParameterView): OutlineLine[];
  /** Lines the 3-D views draw with the body (outlines, contour lines). */
  sceneLines?(view: ParameterView): SceneLine[];
  /**
   * Its drawing shows its carve bodies translucent: `true` while it has no
   * parametric parent, "edited-parent" also while its parametric parent is
   * the editor's edit container, a function wherever the parameters ask for it.
   */
  showsCarveBodies?: boolean | "edited-parent" | ((view: ParameterView) => boolean);
  affectsCarve?(name: string): boolean;
  linkPoints?(view: ParameterView): LinkPoint[];
  /** Adjusts the parameters for a mirror and answers the correction (prototype millimetres); none = cannot be mirrored. */
  mirrorFix?(view: ParameterView): Mat4 | undefined;
  /** Fixed and moving parts; a type that has it builds from it instead of `buildParts`. */
  buildMoving?(view: ParameterView): MovingStructure;
  /** Its moving parts are placed by run-time state beyond the opening fraction (a walker's pose): the mesh follows `stateKey` too. */
  placesByState?: boolean;
  /** The opening fraction the moving parts stand at now. */
  openingFraction?(view: ParameterView): number;
  /** Moves the animation on; true when the state changed. */
  advance?(view: ParameterView, milliseconds: number, inputs: AnimationInputs): boolean;
  stateKey?(view: ParameterView): string;
  /** A click along the ray (element frame, prototype millimetres, plan units with `planUnits`); true when it was taken. */
  click?(view: ParameterView, ray: Ray): boolean;
  /** Named frames besides the moving parts' ("span" and the index); their labels are "Type/frame.name". */
  frames?(view: ParameterView): NamedFrame[];
  /** Pictures the page draws as the textures the parts name (a sign's lettering), drawn when the parts are built. */
  pictures?(view: ParameterView): TexturePicture[];
}

export type MountMode = "any" | "surface";

/** A picture drawn on a canvas of the page's texture store under its texture name. */
export interface TexturePicture {
  name: string;
  /** What it shows: a picture of the same name is drawn again when this changes. */
  key: string;
  width: number;
  height: number;
  /** The CSS font the lettering uses: the picture is drawn again once the page has loaded it. */
  font?: string;
  draw(canvas: PictureCanvas): void;
}
