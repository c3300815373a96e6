// `TracksideObject`: the plan element of signals, barriers and catenary poles.
// It is a parametric object with a run-time state (a signal's last clear
// flag, a barrier's boom position) that its conditions drive every animation
// frame and that is never stored, a mesh made of the built parts plus the
// state's parts, and for anchored kinds the pose that follows the track
// anchor (`track_anchor`) when the track moves.
import type { Pose } from "../../platform/core/pose";
import { Vec3 } from "../../platform/core/vec3";
import type { PlanElement } from "../../document/elements/plan_element";
import { mergeMeshes } from "../../render/mesh/mesh_combine";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import { ParametricObject } from "../framework/parametric_object";
import type { ParameterView } from "../framework/parameter_view";
import type { ParametricType, PlanShape } from "../framework/parametric_type";
import type { RefExt } from "../../track/placed/ref_ext";
import type { TrackAddress } from "../../track/placed/track_address";
import { BARRIER_CLEARANCE, barrierPose, bedHeight, flippedAddress, polePose, poleSideOf, resolveAnchor, setAnchor, anchorOf, signalAddressFor, signalPose, type FindElement } from "./track_anchoring";

/** The run-time state of a track-side object. */
export interface TracksideState {
  /** A signal's last evaluated clear flag. */
  clear: boolean;
  /** A barrier's boom: 0 up (open) .. 1 down (closed). */
  boom: number;
}

/** What one track-side type adds to the parametric type. */
export interface TracksideBehaviour {
  /** How the element stands on the track: a signal on the track point, a pole or a barrier beside it, or not anchored. */
  anchoring: "signal" | "pole" | "barrier" | "none";
  /** Parts that follow the state, element frame, prototype millimetres. */
  stateParts(view: ParameterView, state: TracksideState): TriMesh[];
  planSymbol(view: ParameterView, state: TracksideState): PlanShape[];
  /** Moves the state on by dt milliseconds with the conditions as they stand; true when it changed. */
  step(view: ParameterView, state: TracksideState, dt: number, holds: (condition: string) => boolean): boolean;
  stateText(view: ParameterView, state: TracksideState, short: boolean): string;
}

export type ConditionTest = (condition: string) => boolean;

export class TracksideObject extends ParametricObject {
  declare state: TracksideState;
  private declare stateMesh: { base: TriMesh; key: string; mesh: TriMesh } | undefined;

  constructor(
    descriptor: ParametricType,
    readonly behaviour: TracksideBehaviour,
  ) {
    super(descriptor);
  }

  protected override newInstance(): PlanElement {
    return new TracksideObject(this.descriptor, this.behaviour);
  }

  protected override resetState(): void {
    super.resetState();
    this.state = { clear: true, boom: 0 };
    this.stateMesh = undefined;
  }

  override assignFrom(source: PlanElement): void {
    super.assignFrom(source);
    if (source instanceof TracksideObject) this.state = { ...source.state };
  }

  /** The built parts with the state's parts, element frame in plan millimetres. */
  override mesh(): TriMesh {
    const base = super.mesh();
    const key = `${this.parameterRevision}.${this.planScale()}.${this.state.clear}.${this.state.boom}`;
    const cached = this.stateMesh;
    if (cached !== undefined && cached.base === base && cached.key === key) return cached.mesh;
    const parts = this.behaviour.stateParts(this.view(), this.state).map((part) => part.transformed(this.toPlan()));
    const mesh = parts.length === 0 ? base : mergeMeshes([base, ...parts]);
    this.stateMesh = { base, key, mesh };
    return mesh;
  }

  override stateKey(): string {
    return `${this.state.clear}.${this.state.boom}`;
  }

  /** One animation frame: the conditions evaluated, the state moved on; true when it changed (the drawing is dropped then). */
  tick(dt: number, holds: ConditionTest): boolean {
    const changed = this.behaviour.step(this.view(), this.state, dt, holds);
    if (changed) this.dropCachedDrawings();
    return changed;
  }

  stateText(short = true): string {
    return this.behaviour.stateText(this.view(), this.state, short);
  }

  planSymbol(): PlanShape[] {
    return this.behaviour.planSymbol(this.view(), this.state);
  }

  // ---- track anchor ----

  private find(): FindElement | undefined {
    const context = this.context;
    return context === undefined ? undefined : (id) => context.findElement(id);
  }

  /** Takes the pose its anchor gives (a pole decides its side once, from where it stands); false when the anchor does not resolve. */
  follow(find: FindElement, standing?: Vec3): boolean {
    const place = this.behaviour.anchoring === "none" ? undefined : resolveAnchor(this, find);
    if (place === undefined) return false;
    let pose;
    if (this.behaviour.anchoring === "signal") {
      pose = signalPose(place);
    } else if (this.behaviour.anchoring === "barrier") {
      // The side is where the cursor dropped it, later the one its facing tells: it keeps to it when the track moves.
      const side = poleSideOf(place, standing ?? place.pose.position, this.worldTransform(true).applyToDirection(new Vec3(1, 0, 0)));
      pose = barrierPose(place, side, BARRIER_CLEARANCE / this.planScale(), bedHeight(place.piece));
    } else {
      let side = this.view().int("anchorSide");
      if (side !== 1 && side !== -1) {
        const world = this.worldTransform(true);
        side = poleSideOf(place, standing ?? world.applyToPoint(new Vec3()), world.applyToDirection(new Vec3(1, 0, 0)));
        this.parameters.set("anchorSide", "i", side);
      }
      pose = polePose(place, side as 1 | -1, this.view().boundedFloat("anchorDistance") / this.planScale());
    }
    if (pose === undefined) return false;
    this.setPoseParts(pose);
    this.markModified(false);
    return true;
  }

  /** When the anchored piece moved or changed, the element takes the new pose. */
  override followMovedElements(moved: ReadonlySet<string>): boolean {
    const anchor = anchorOf(this);
    const find = this.find();
    if (anchor === undefined || find === undefined || !moved.has(anchor.pieceId)) return false;
    const before = this.pose.toString();
    return this.follow(find) && this.pose.toString() !== before;
  }

  /**
   * Anchors the element where it was dropped on the track. A signal faces so
   * that its head lies on the cursor's side; anchored to a different piece, a
   * signal or mast stands at the foot of the bed (`verticalOffset` = −bed
   * height × plan scale).
   */
  attach(piece: RefExt, address: TrackAddress, cursor: Vec3): boolean {
    const previous = anchorOf(this)?.pieceId;
    const chosen = this.behaviour.anchoring === "signal" ? signalAddressFor(piece, address, cursor) : address;
    if (chosen === undefined) return false;
    if (previous !== piece.id) this.parameters.set("verticalOffset", "f", -bedHeight(piece) * this.planScale());
    setAnchor(this, piece.id, chosen);
    return this.follow((id) => (id === piece.id ? piece : undefined), cursor);
  }

  /** The pose a signal takes anchored at the track point with its head on the cursor's side; nothing is anchored. */
  signalPoseAt(piece: RefExt, address: TrackAddress, cursor: Vec3): Pose | undefined {
    const chosen = signalAddressFor(piece, address, cursor);
    const pose = chosen === undefined ? undefined : piece.resolveAddress(chosen);
    const route = chosen === undefined ? undefined : piece.routeBetween(chosen.from, chosen.to);
    return chosen === undefined || pose === undefined || route === undefined ? undefined : signalPose({ piece, address: chosen, pose, length: route.polyline.length });
  }

  /** Turns a signal to face the other way: connectors swapped, s mirrored, the element turned about its up axis. */
  flip(find: FindElement): boolean {
    const place = resolveAnchor(this, find);
    if (place === undefined) return false;
    setAnchor(this, place.piece.id, flippedAddress(place.address, place.length));
    return this.follow(find);
  }
}
