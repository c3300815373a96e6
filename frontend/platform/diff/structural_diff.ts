// The structural diff of two element trees: the children of every new element
// are matched greedily to the old element's children by a likeness score, and
// the new tree comes back with each element's changed tag, its added, removed
// and changed attributes, and the old children that found no partner.

export interface TreeNode {
  tag: string;
  /** Attributes in document order. */
  attributes: ReadonlyArray<readonly [name: string, value: string]>;
  text?: string;
  children: readonly TreeNode[];
}

export type AttributeState = "same" | "added" | "removed" | "changed";

export interface AttributeDiff {
  name: string;
  value: string;
  state: AttributeState;
  /** The old value of a changed attribute. */
  was?: string;
}

export interface StructuralDiffNode {
  tag: string;
  /** The old tag when the matched old element had another one. */
  oldTag?: string;
  attributes: AttributeDiff[];
  text?: string;
  children: StructuralDiffNode[];
  /** An old element without partner in the new tree, or inside one. */
  removed?: boolean;
  /** A new element without partner in the old tree. */
  added?: boolean;
}

const SAME_TAG = 10;
const EQUAL_ATTRIBUTE = 3;
const NUMBER_LIST_ATTRIBUTE = 2;
const TEXT_ATTRIBUTE = 1;
const SHARED_TEXT = 1;

const NUMBER_LIST = /^\s*[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?(\s*,\s*[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?)*\s*$/;

/** Levenshtein distance, two rows. */
export function editDistance(a: string, b: string): number {
  if (a.length < b.length) [a, b] = [b, a];
  let previous = Array.from({ length: b.length + 1 }, (_, j) => j);
  for (let i = 1; i <= a.length; i++) {
    const row = [i];
    for (let j = 1; j <= b.length; j++) row[j] = Math.min(previous[j]! + 1, row[j - 1]! + 1, previous[j - 1]! + (a[i - 1] === b[j - 1] ? 0 : 1));
    previous = row;
  }
  return previous[b.length]!;
}

/** The likeness of two differing attribute values: number lists by their distance, other texts by their edit distance. */
function valueScore(a: string, b: string): number {
  if (NUMBER_LIST.test(a) && NUMBER_LIST.test(b)) {
    const x = a.split(",").map(Number);
    const y = b.split(",").map(Number);
    if (x.length === y.length) {
      const distance = Math.hypot(...x.map((v, i) => v - y[i]!));
      const length = Math.max(Math.hypot(...x), Math.hypot(...y));
      return length === 0 ? 0 : NUMBER_LIST_ATTRIBUTE * Math.max(0, 1 - distance / length);
    }
  }
  const longer = Math.max(a.length, b.length);
  return longer === 0 ? TEXT_ATTRIBUTE : TEXT_ATTRIBUTE * Math.max(0, 1 - editDistance(a, b) / longer);
}

/** How alike two elements are: tag, shared attributes, shared text, and half the best score of each child. */
export function likeness(a: TreeNode, b: TreeNode): number {
  let score = a.tag === b.tag ? SAME_TAG : 0;
  const old = new Map(b.attributes);
  for (const [name, value] of a.attributes) {
    const other = old.get(name);
    if (other === undefined) continue;
    score += value === other ? EQUAL_ATTRIBUTE : valueScore(value, other);
  }
  if (a.text !== undefined && a.text === b.text) score += SHARED_TEXT;
  for (const child of a.children) {
    let best = 0;
    for (const candidate of b.children) best = Math.max(best, likeness(child, candidate));
    score += best / 2;
  }
  return score;
}

function attributeDiffs(next: TreeNode, old: TreeNode | undefined): AttributeDiff[] {
  if (old === undefined) return next.attributes.map(([name, value]) => ({ name, value, state: "added" }));
  const oldValues = new Map(old.attributes);
  const out: AttributeDiff[] = next.attributes.map(([name, value]): AttributeDiff => {
    const was = oldValues.get(name);
    if (was === undefined) return { name, value, state: "added" };
    return was === value ? { name, value, state: "same" } : { name, value, state: "changed", was };
  });
  const names = new Set(next.attributes.map(([name]) => name));
  for (const [name, value] of old.attributes) if (!names.has(name)) out.push({ name, value, state: "removed" });
  return out;
}

function removedNode(node: TreeNode): StructuralDiffNode {
  return {
    tag: node.tag,
    attributes: node.attributes.map(([name, value]) => ({ name, value, state: "removed" })),
    ...(node.text === undefined ? {} : { text: node.text }),
    children: node.children.map(removedNode),
    removed: true,
  };
}

/** The new tree against the old one; an element without old partner is marked added, with its subtree. */
export function structuralDiff(next: TreeNode, old: TreeNode | undefined): StructuralDiffNode {
  const node: StructuralDiffNode = { tag: next.tag, attributes: attributeDiffs(next, old), children: [] };
  if (old === undefined) node.added = true;
  else if (old.tag !== next.tag) node.oldTag = old.tag;
  if (next.text !== undefined) node.text = next.text;
  const oldChildren = old?.children ?? [];
  const used = new Set<number>();
  for (const child of next.children) {
    let best = -1;
    let bestScore = 0;
    oldChildren.forEach((candidate, index) => {
      if (used.has(index)) return;
      const score = likeness(child, candidate);
      if (score > bestScore) {
        bestScore = score;
        best = index;
      }
    });
    if (best >= 0) used.add(best);
    node.children.push(structuralDiff(child, best >= 0 ? oldChildren[best] : undefined));
  }
  oldChildren.forEach((child, index) => {
    if (!used.has(index)) node.children.push(removedNode(child));
  });
  return node;
}
