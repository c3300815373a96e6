// Switching a placed piece: the next of the rail's settings in document
// order, or for a turntable the next position whose bridge meets a joined port.
import { RefExt } from "./ref_ext";
import { bridgeAngle, bridgePorts, turntablePosition } from "./turntable";

/** The setting the piece switches to next; none for a piece without settings. */
export function nextSetting(piece: RefExt): string | undefined {
  const rail = piece.sourceRail();
  if (rail === undefined) return undefined;
  const model = piece.turntable();
  if (model !== undefined) {
    const count = model.ports.length;
    const current = turntablePosition(model, piece.settingName);
    for (let step = 1; step <= count; step++) {
      const position = (current + step) % count;
      const ports = bridgePorts(model, rail, bridgeAngle(model, rail, position));
      if (ports.some((port) => port !== undefined && piece.connections.get(port) !== undefined)) return `s${position}`;
    }
    return `s${(current + 1) % count}`;
  }
  const names = rail.settingNames();
  if (names.length === 0) return undefined;
  const index = piece.settingName === undefined ? 0 : names.indexOf(piece.settingName);
  return names[(Math.max(index, 0) + 1) % names.length];
}

/** Switches the piece to its next setting; answers the new setting. */
export function switchPiece(piece: RefExt): string | undefined {
  const next = nextSetting(piece);
  if (next === undefined) return undefined;
  piece.settingName = next;
  piece.markModified(true);
  return next;
}

/** A train's "switch ahead": a turntable the train straddles is not turned. */
export function switchAheadOfTrain(piece: RefExt, trainStraddles: boolean, warn: (message: string) => void): string | undefined {
  if (trainStraddles && piece.turntable() !== undefined) {
    warn("A train is still half on the turntable.");
    return undefined;
  }
  return switchPiece(piece);
}
