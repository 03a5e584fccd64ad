import { boardT } from '../shellDeps';

/** A branch label as shown: a single letter A-Z (or a-z) becomes its number 1-26. */
export function displayBranchLabel(label: string): string {
  if (/^[A-Za-z]$/.test(label)) return String(label.toUpperCase().charCodeAt(0) - 64);
  return label;
}

/** Label of a choice arrow: "Cách 2" reads as the method label with its number. */
export function formatChoiceArrowLabel(label: string): string {
  const m = /^Cách\s*(\d+)/.exec(label);
  if (m) return boardT('cuc.methodLabel', { n: Number(m[1]) });
  return displayBranchLabel(label);
}
