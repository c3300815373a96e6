// `Connector`: one connection end of a track piece, a pose whose direction
// points out of the piece, away from the track it ends.
import { PositionedElement } from "../../document/elements/positioned_element";

export class Connector extends PositionedElement {
  override type = "Connector";

  /** The connector's name (its id). */
  get name(): string {
    return this.id;
  }
}
