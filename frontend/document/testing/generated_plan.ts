// A generated plan of a chosen number of elements, in the order the element
// model writes it, for round-trip tests and the reading benchmark: groups with texts, placed track pieces, parametric
// objects with parameters, and elements of a type no one registers.
import type { DocumentNode } from "../syntax/document_node";

function parameters(i: number): DocumentNode {
  return {
    _type: "parameters",
    _items: [
      { _type: "f", id: "length", value: String(120000 + (i % 17) * 250.5) },
      { _type: "s", id: "side", value: i % 2 === 0 ? "left" : "right" },
      {
        _type: "material",
        id: "surface",
        color: "938b88ff",
        metalness: "0",
        roughness: "0.7",
        emission: "0",
        texScaleX: "0.8",
        texScaleY: "0.8",
        repeat: "true",
      },
      { _type: "b", id: "lamps", value: "true" },
    ],
  };
}

/** The root node of a plan of `count` elements (counting children, not parameter values). */
export function generatedPlan(count: number): DocumentNode {
  const items: DocumentNode[] = [];
  let made = 0;
  for (let i = 0; made < count; i++) {
    const x = 10 + ((i * 37.25) % 5000);
    const y = (i * 11.5) % 3000;
    switch (i % 5) {
      case 0:
        items.push({
          _type: "Group",
          id: String(made + 1),
          label: `Block ${i} "north" & more`,
          pos: `${x},${y},0`,
          _items: [
            { _type: "Text", id: String(made + 2), pos: "10,0,5", text: "Goods shed\\entrance" },
            { _type: "Text", id: String(made + 3), pos: "0,10,5", color: "ff0000", text: "Platform 2" },
          ],
        });
        made += 3;
        break;
      case 1:
      case 2:
        items.push({
          _type: "RefExt",
          id: String(made + 1),
          layer: "track",
          pos: `${x},${y},12.5`,
          dir: "0.7071067812,0.7071067812,0",
          ref: `H0/straight-${i % 9}`,
        });
        made += 1;
        break;
      case 3:
        items.push({
          _type: "ParamPlatform",
          id: String(made + 1),
          pos: `${x},${y},0`,
          kind: "side",
          _items: [parameters(i)],
        });
        made += 1;
        break;
      default:
        items.push({ _type: "FutureThing", id: String(made + 1), weight: String(i * 0.25), note: "kept as it is" });
        made += 1;
    }
  }
  return { _type: "Plan", version: "5", modified: "1700000000000", _items: items };
}
