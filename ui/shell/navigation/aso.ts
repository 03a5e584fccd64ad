// Fixed element identifiers carried by screens and main controls: "aso." + group + name.

export const ASO = Object.freeze({
  screen: Object.freeze({
    home: 'aso.screen.home',
    library: 'aso.screen.library',
    cucViewer: 'aso.screen.cuc-viewer',
    solve: 'aso.screen.solve',
    play: 'aso.screen.play',
    playSetup: 'aso.play.setup',
    explore: 'aso.screen.explore',
    voded: 'aso.screen.voded',
    history: 'aso.screen.history',
    gameReview: 'aso.screen.game-review',
  }),
  tab: Object.freeze({
    home: 'aso.tab.home',
    library: 'aso.tab.library',
    history: 'aso.tab.history',
    explore: 'aso.tab.explore',
  }),
  control: Object.freeze({
    playStart: 'aso.play.start',
    historyRow: 'aso.history.row',
    gameReviewDone: 'aso.game-review.done',
    seedDone: 'aso.seed.done',
    board: 'aso.board',
    moveList: 'aso.move-list',
    cucTabBoard: 'aso.cuc-tab.board',
    cucTabVariants: 'aso.cuc-tab.variants',
    playCallout: 'aso.play-callout',
  }),
  theme: Object.freeze({
    light: 'aso.theme.light',
    dark: 'aso.theme.dark',
    system: 'aso.theme.system',
  }),
  cucControl: Object.freeze({
    settings: 'aso.cuc-control.settings',
    showComments: 'aso.cuc-control.show-comments',
    playCommentAudio: 'aso.cuc-control.play-comment-audio',
    commentAudioRate: 'aso.cuc-control.comment-audio-rate',
    rewindBranch: 'aso.cuc-control.rewind-branch',
    prev: 'aso.cuc-control.prev',
    next: 'aso.cuc-control.next',
    forwardEnd: 'aso.cuc-control.forward-end',
    flip: 'aso.cuc-control.flip',
    playEngine: 'aso.cuc-control.play-engine',
    solveTrainer: 'aso.cuc-control.solve-trainer',
    resetBranch: 'aso.cuc-control.reset-branch',
    autoPlay: 'aso.cuc-control.auto-play',
    nextChoice: 'aso.cuc-control.next-choice',
    comment: 'aso.cuc-control.comment',
  }),
  cucTour: Object.freeze({
    skip: 'aso.cuc-tour.skip',
    next: 'aso.cuc-tour.next',
    finish: 'aso.cuc-tour.finish',
  }),
});

export type AsoTabName = keyof typeof ASO.tab;

/** "aso.section." + the library section key. */
export function asoSectionId(sectionKey: string): string {
  return `aso.section.${sectionKey}`;
}

/** "aso.book." + the book key with every ":" replaced by "-". */
export function asoBookId(bookKey: string): string {
  return `aso.book.${bookKey.replace(/:/g, '-')}`;
}

/** "aso.move-list.method." + the method id. */
export function asoMethodId(methodId: string | number): string {
  return `aso.move-list.method.${methodId}`;
}

/** The identifier of a tab by its name, or undefined for a tab without one. */
export function asoTabId(name: string): string | undefined {
  return Object.prototype.hasOwnProperty.call(ASO.tab, name) ? ASO.tab[name as AsoTabName] : undefined;
}
