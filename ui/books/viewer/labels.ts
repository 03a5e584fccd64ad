// Method labels in the interface language: a leading "Cách" with its number becomes the localised
// "Var. n"; the rest of the label is kept.

type T = (key: string, params?: Record<string, unknown>) => string;

export function localizeMethodLabel(label: string, t: T): string {
  const m = /^Cách\s*(\d+)(.*)$/s.exec(label);
  return m ? `${t('cuc.methodLabel', { n: Number(m[1]) })}${m[2]}` : label;
}
