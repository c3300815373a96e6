// The feedback report's limits and checks: the sixth attachment, a 25 MiB
// file, the total, ASCII names, and a description that is only the
// diagnostics block.
import { describe, expect, it } from "vitest";
import { admitAttachments, DIAGNOSTICS_HEADER, feedbackProblem, MAX_TOTAL_BYTES } from "./feedback_dialog";

const file = (name: string, size: number) => ({ name, bytes: new Uint8Array(size) });
const BLOCK = `${DIAGNOSTICS_HEADER}\nBrowser: test`;

describe("feedback attachments", () => {
  it("a sixth attachment is refused with the 5-attachment message", () => {
    const five = [1, 2, 3, 4, 5].map((n) => file(`f${n}.txt`, 10));
    const { added, messages } = admitAttachments(five.slice(0, 4), [five[4]!, file("sixth.txt", 10)]);
    expect(added.map((a) => a.name)).toEqual(["f5.txt"]);
    expect(messages).toEqual(["At most 5 attachments are allowed."]);
  });

  it("a 25 MiB file is skipped, the others are kept", () => {
    const { added, messages } = admitAttachments([], [file("big.bin", 25 * 1024 * 1024), file("small.txt", 3)]);
    expect(added.map((a) => a.name)).toEqual(["small.txt"]);
    expect(messages).toEqual(["Some files exceeded 20.0 MiB and were skipped."]);
  });

  it("a file over the total is refused by name; names become ASCII", () => {
    const nearly = [file("a", 20_000_000), file("b", 20_000_000), file("c", 20_000_000), file("d", 20_000_000)];
    const { added, messages } = admitAttachments(nearly, [file("Zoë's plan.qzf", MAX_TOTAL_BYTES - 80_000_000 + 1), file("Grüße.txt", 5)]);
    expect(added.map((a) => a.name)).toEqual(["Gruesse.txt"]);
    expect(messages[0]).toMatch(/^"Zoë's plan.qzf" was not attached: the attachments may total at most 90.0 MB/);
  });
});

describe("feedback checks", () => {
  it.each([
    ["no title", "", "x", null, 0, "Please enter a title."],
    ["a 301-character title", "t".repeat(301), "x", null, 0, "The title may be at most 300 characters."],
    ["only the diagnostics", "Title", `\n\n\n\n${BLOCK}`, null, 0, "Please enter a description."],
    ["a 20001-character description", "Title", "d".repeat(20001), null, 0, "The description may be at most 20000 characters."],
    ["an address without a dot in the domain", "Title", "Text", "ann@example", 0, "This does not look like an e-mail address."],
    ["an address with <", "Title", "Text", "a<b@example.com", 0, "This does not look like an e-mail address."],
    ["too much attached", "Title", "Text", "", MAX_TOTAL_BYTES + 1, "The attachments total 90.0 MB; at most 90.0 MB can be sent. Please remove a file."],
    ["a valid report", "Title", `Text\n${BLOCK}`, "ann@example.com", 0, null],
  ] as const)("%s", (_name, title, description, email, total, problem) => {
    expect(feedbackProblem(title, description, BLOCK, email, total)).toBe(problem);
  });
});
