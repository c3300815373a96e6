// The walking figures' gait keyframes: for each gait and for four-legged and
// upright figures, each limb's phase within the cycle and four joint curves
// sampled at eight even phases (looped, read linearly between samples). The
// first curve is the limb's swing (+1 fully forward, -1 fully back), scaled
// by the stride angle; the others are the bends of the second, third and
// fourth joints, scaled by the knee (hind limbs) or elbow (fore limbs) angle.

/** Eight samples over one cycle. */
type Curve = readonly [number, number, number, number, number, number, number, number];

interface LimbCurves {
  swing: Curve;
  bends: readonly [Curve, Curve, Curve];
}

/** One form of a gait: the hind and fore curves and each limb's phase (hind left, hind right, fore left, fore right). */
interface GaitForm {
  hind: LimbCurves;
  fore: LimbCurves;
  phases: readonly [number, number, number, number];
}

export type Gait = "stand" | "walk" | "gallop";
export const GAITS: readonly Gait[] = ["stand", "walk", "gallop"];

const STILL: Curve = [0, 0, 0, 0, 0, 0, 0, 0];
const STILL_LIMB: LimbCurves = { swing: STILL, bends: [STILL, STILL, STILL] };
const STANDING: GaitForm = { hind: STILL_LIMB, fore: STILL_LIMB, phases: [0, 0, 0, 0] };

// Stance from the front to the back over the first five eighths, then the foot lifts (second joint bent) and swings forward.
const FOUR_LEGGED_WALK: GaitForm = {
  hind: {
    swing: [1, 0.65, 0.3, -0.05, -0.4, -0.8, -0.3, 0.5],
    bends: [
      [0, 0, 0.1, 0.1, 0.2, 0.7, 1, 0.4],
      [0, 0, -0.05, -0.05, -0.1, -0.45, -0.6, -0.25],
      [0, 0, 0, 0.2, 0.4, 0.5, 0.3, 0],
    ],
  },
  fore: {
    swing: [1, 0.65, 0.3, -0.05, -0.4, -0.8, -0.3, 0.5],
    bends: [
      [0, 0, 0.05, 0.1, 0.25, 0.8, 1, 0.35],
      [0, 0, 0, -0.1, -0.3, -1.2, -1.4, -0.4],
      [0, 0, 0, 0.2, 0.4, 0.6, 0.4, 0],
    ],
  },
  // A lateral-sequence walk: left hind, left fore, right hind, right fore.
  phases: [0, 0.5, 0.25, 0.75],
};

const FOUR_LEGGED_GALLOP: GaitForm = {
  hind: {
    swing: [1, 0.5, 0, -0.5, -1, -0.6, 0.2, 0.8],
    bends: [
      [0.2, 0.1, 0.1, 0.3, 0.7, 1, 0.8, 0.5],
      [-0.1, -0.05, -0.05, -0.2, -0.5, -0.7, -0.55, -0.3],
      [0, 0, 0.2, 0.5, 0.6, 0.4, 0.2, 0],
    ],
  },
  fore: {
    swing: [1, 0.5, 0, -0.5, -1, -0.6, 0.2, 0.8],
    bends: [
      [0.2, 0.1, 0.1, 0.4, 0.9, 1.2, 0.9, 0.5],
      [0, 0, -0.1, -0.5, -1.2, -1.6, -1, -0.3],
      [0, 0, 0.2, 0.5, 0.6, 0.5, 0.2, 0],
    ],
  },
  // A rotary gallop: the hind pair close together, then the fore pair half a cycle later.
  phases: [0, 0.1, 0.6, 0.5],
};

// Legs: heel strike, roll over the foot, push off, knee bent through the swing; arms swing against the legs.
const UPRIGHT_WALK: GaitForm = {
  hind: {
    swing: [1, 0.6, 0.2, -0.2, -0.6, -0.9, -0.2, 0.6],
    bends: [
      [0.1, 0.4, 0.15, 0, 0.3, 1.4, 2, 0.7],
      [0.1, 0, -0.1, -0.2, -0.4, 0.1, 0.2, 0.1],
      [0, 0, 0, 0.2, 0.8, 0.4, 0, 0],
    ],
  },
  fore: {
    swing: [0.6, 0.42, 0, -0.42, -0.6, -0.42, 0, 0.42],
    bends: [
      [0.9, 0.7, 0.5, 0.4, 0.5, 0.7, 0.9, 1],
      [0, 0, 0, 0, 0, 0, 0, 0],
      [0, 0, 0, 0, 0, 0, 0, 0],
    ],
  },
  phases: [0, 0.5, 0.5, 0],
};

const UPRIGHT_RUN: GaitForm = {
  hind: {
    swing: [1.2, 0.7, 0.1, -0.5, -1, -0.6, 0.3, 1],
    bends: [
      [0.5, 0.9, 0.6, 0.5, 1, 3, 3.5, 1.8],
      [0.2, -0.1, -0.3, -0.6, -0.8, 0.2, 0.4, 0.3],
      [0, 0, 0.3, 0.8, 0.6, 0.2, 0, 0],
    ],
  },
  fore: {
    swing: [1.1, 0.8, 0, -0.8, -1.1, -0.8, 0, 0.8],
    bends: [
      [0.6, 0.5, 0.3, 0.2, 0.3, 0.5, 0.6, 0.7],
      [0, 0, 0, 0, 0, 0, 0, 0],
      [0, 0, 0, 0, 0, 0, 0, 0],
    ],
  },
  phases: [0, 0.5, 0.5, 0],
};

const FORMS: Readonly<Record<Gait, { fourLegged: GaitForm; upright: GaitForm }>> = {
  stand: { fourLegged: STANDING, upright: STANDING },
  walk: { fourLegged: FOUR_LEGGED_WALK, upright: UPRIGHT_WALK },
  gallop: { fourLegged: FOUR_LEGGED_GALLOP, upright: UPRIGHT_RUN },
};

/** The curve at a phase (any real number; the cycle repeats). */
function sample(curve: Curve, phase: number): number {
  const at = (((phase % 1) + 1) % 1) * curve.length;
  const i = Math.floor(at);
  const t = at - i;
  return curve[i % curve.length]! * (1 - t) + curve[(i + 1) % curve.length]! * t;
}

/** A limb's unscaled offsets at a phase: the swing, then the bends of its second, third and fourth joints. */
export type LimbOffsets = [number, number, number, number];

function formOffsets(form: GaitForm, limb: number, phase: number): LimbOffsets {
  const curves = limb < 2 ? form.hind : form.fore;
  const at = phase + form.phases[limb]!;
  return [sample(curves.swing, at), sample(curves.bends[0], at), sample(curves.bends[1], at), sample(curves.bends[2], at)];
}

/** Limb `limb`'s offsets (0 hind left, 1 hind right, 2 fore left, 3 fore right) for the gait at the phase, four-legged and upright blended by uprightness. */
export function limbOffsets(gait: Gait, limb: number, phase: number, uprightness: number): LimbOffsets {
  const forms = FORMS[gait];
  const four = formOffsets(forms.fourLegged, limb, phase);
  const upright = formOffsets(forms.upright, limb, phase);
  return four.map((value, i) => value * (1 - uprightness) + upright[i]! * uprightness) as LimbOffsets;
}
