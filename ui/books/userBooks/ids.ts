// Ids of user books and their items: the time in base 36 and six characters from the system's
// cryptographic random source, drawn again on the rare clash with an id already in use.

const ALPHABET = '0123456789abcdefghijklmnopqrstuvwxyz';

/** Six random base-36 characters (a byte above 251 is drawn again, so every character is equally likely). */
export function randomBase36(length = 6, fill: (bytes: Uint8Array<ArrayBuffer>) => void = (b) => crypto.getRandomValues(b)): string {
  let out = '';
  const bytes = new Uint8Array(new ArrayBuffer(length * 2));
  while (out.length < length) {
    fill(bytes);
    for (const b of bytes) {
      if (b >= 252) continue;
      out += ALPHABET[b % 36];
      if (out.length === length) break;
    }
  }
  return out;
}

/** An id "<prefix>-<time in base 36>-<random>" that is not in `taken`; it is added to `taken`. */
export function uniqueId(prefix: string, time: number, taken: Set<string>, random: () => string = () => randomBase36()): string {
  for (;;) {
    const id = `${prefix}-${Math.max(0, Math.floor(time)).toString(36)}-${random()}`;
    if (!taken.has(id)) {
      taken.add(id);
      return id;
    }
  }
}
