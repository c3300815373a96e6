// Longest common subsequences of two sequences of integers (line or
// character ids): the matched index pairs by Myers' O(ND) bisection in linear
// space (E. W. Myers, "An O(ND) Difference Algorithm and Its Variations",
// 1986, section 4b), after the common ends are taken off.

/** Matched positions: `old[k]` of the first sequence equals `new[k]` of the second, both increasing. */
export interface MatchedPairs {
  old: number[];
  new: number[];
}

export function commonSubsequence(a: ArrayLike<number>, b: ArrayLike<number>): MatchedPairs {
  const pairs: MatchedPairs = { old: [], new: [] };
  align(a, 0, a.length, b, 0, b.length, pairs);
  return pairs;
}

/** The length of a longest common subsequence. */
export function commonSubsequenceLength(a: ArrayLike<number>, b: ArrayLike<number>): number {
  return commonSubsequence(a, b).old.length;
}

function align(a: ArrayLike<number>, aStart: number, aEnd: number, b: ArrayLike<number>, bStart: number, bEnd: number, pairs: MatchedPairs): void {
  while (aStart < aEnd && bStart < bEnd && a[aStart] === b[bStart]) {
    pairs.old.push(aStart++);
    pairs.new.push(bStart++);
  }
  let suffix = 0;
  while (aStart < aEnd - suffix && bStart < bEnd - suffix && a[aEnd - 1 - suffix] === b[bEnd - 1 - suffix]) suffix++;
  aEnd -= suffix;
  bEnd -= suffix;
  if (aStart < aEnd && bStart < bEnd) {
    const split = middle(a, aStart, aEnd, b, bStart, bEnd);
    if (split) {
      align(a, aStart, split[0], b, bStart, split[1], pairs);
      align(a, split[0], aEnd, b, split[1], bEnd, pairs);
    }
  }
  for (let k = 0; k < suffix; k++) {
    pairs.old.push(aEnd + k);
    pairs.new.push(bEnd + k);
  }
}

/**
 * A point on a shortest edit path, found where the forward and the backward
 * search meet; none when the ranges share nothing.
 */
function middle(a: ArrayLike<number>, aStart: number, aEnd: number, b: ArrayLike<number>, bStart: number, bEnd: number): [number, number] | undefined {
  const n = aEnd - aStart;
  const m = bEnd - bStart;
  const maxD = Math.ceil((n + m) / 2);
  const offset = maxD + 1;
  const size = 2 * maxD + 3;
  const forward = new Int32Array(size).fill(-1);
  const backward = new Int32Array(size).fill(-1);
  forward[offset + 1] = 0;
  backward[offset + 1] = 0;
  const delta = n - m;
  const oddDelta = (delta & 1) !== 0;
  // Diagonals that ran off the grid are skipped from then on.
  let forwardStart = 0, forwardEnd = 0, backwardStart = 0, backwardEnd = 0;
  for (let d = 0; d <= maxD; d++) {
    for (let k = -d + forwardStart; k <= d - forwardEnd; k += 2) {
      const at = offset + k;
      let x = k === -d || (k !== d && forward[at - 1] < forward[at + 1]) ? forward[at + 1] : forward[at - 1] + 1;
      let y = x - k;
      while (x < n && y < m && a[aStart + x] === b[bStart + y]) {
        x++;
        y++;
      }
      forward[at] = x;
      if (x > n) forwardEnd += 2;
      else if (y > m) forwardStart += 2;
      else if (oddDelta) {
        const other = offset + delta - k;
        if (other >= 0 && other < size && backward[other] !== -1 && x >= n - backward[other]) return [aStart + x, bStart + y];
      }
    }
    for (let k = -d + backwardStart; k <= d - backwardEnd; k += 2) {
      const at = offset + k;
      let x = k === -d || (k !== d && backward[at - 1] < backward[at + 1]) ? backward[at + 1] : backward[at - 1] + 1;
      let y = x - k;
      while (x < n && y < m && a[aEnd - 1 - x] === b[bEnd - 1 - y]) {
        x++;
        y++;
      }
      backward[at] = x;
      if (x > n) backwardEnd += 2;
      else if (y > m) backwardStart += 2;
      else if (!oddDelta) {
        const other = offset + delta - k;
        if (other >= 0 && other < size && forward[other] !== -1) {
          const forwardX = forward[other];
          const forwardY = forwardX - (other - offset);
          if (forwardX >= n - x) return [aStart + forwardX, bStart + forwardY];
        }
      }
    }
  }
  return undefined;
}
