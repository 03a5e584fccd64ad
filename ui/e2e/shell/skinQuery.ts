// The board and piece skins a test page is asked for ("skins=<board>,<piece>" in the query), as the
// stored preference the board reads at start-up: [key, value] for the host's store, or null.
export function skinPreference(params: URLSearchParams): [string, string] | null {
  const [boardSkin, pieceSkin] = (params.get('skins') ?? '').split(',');
  if (!boardSkin || !pieceSkin) return null;
  return ['board-skin-preference', JSON.stringify({ state: { boardSkin, pieceSkin }, version: 0 })];
}
