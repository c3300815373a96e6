// The few parts of the outside clipping library that the tests use as a reference for offsets.
declare module "clipper-lib" {
  interface IntPoint {
    X: number;
    Y: number;
  }
  class ClipperOffset {
    constructor(miterLimit?: number, arcTolerance?: number);
    AddPath(path: IntPoint[], joinType: number, endType: number): void;
    Execute(solution: IntPoint[][], delta: number): void;
  }
  const ClipperLib: {
    ClipperOffset: typeof ClipperOffset;
    Clipper: { Area(path: IntPoint[]): number };
    JoinType: { jtSquare: number; jtRound: number; jtMiter: number };
    EndType: { etOpenButt: number; etOpenSquare: number; etOpenRound: number; etClosedLine: number; etClosedPolygon: number };
  };
  export default ClipperLib;
}
