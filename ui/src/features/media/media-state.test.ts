import type { MediaRecord } from '../../lib/types';
import { groupMediaByCategory, groupMediaSummary, initialMediaState, mediaReducer, viewedLibrary } from './media-state';

const media = (path: string, category: string, caption = ''): MediaRecord => ({
  file_name: path,
  path,
  category,
  media_type: 'image',
  timestamp: 1,
  display_name: '',
  caption,
});

describe('media by category', () => {
  it('groups in order of first occurrence, an empty category as "other"', () => {
    const groups = groupMediaByCategory([
      media('1', 'build-assembly'),
      media('2', ''),
      media('3', 'build-assembly'),
      media('4', 'quick-capture'),
      media('5', 'other'),
    ]);
    expect(groups.map((g) => [g.category, g.items.map((i) => i.path)])).toEqual([
      ['build-assembly', ['1', '3']],
      ['other', ['2', '5']],
      ['quick-capture', ['4']],
    ]);
  });
});

describe('the media summary by category', () => {
  const first = (path: string, category: string, category_count: number) => ({ ...media(path, category), timestamp: 1, category_count });

  it('counts each host category once, in order of first occurrence, an empty category as "other"', () => {
    const groups = groupMediaSummary([
      first('1', 'build-assembly', 7),
      first('2', '', 2),
      first('3', 'build-assembly', 7),
      first('4', 'quick-capture', 1),
      first('5', 'other', 4),
      first('6', '', 2),
    ]);
    expect(groups.map((g) => [g.category, g.count, g.items.map((i) => i.path)])).toEqual([
      ['build-assembly', 7, ['1', '3']],
      ['other', 6, ['2', '5', '6']],
      ['quick-capture', 1, ['4']],
    ]);
  });

  it('the viewer draws the summary until the library is listed, then the library', () => {
    const summary = [first('1', 'x', 9)];
    const summarized = mediaReducer(initialMediaState, { type: 'mediaSummarized', summary });
    expect(viewedLibrary(summarized).mediaLibrary).toEqual(summary);
    const library = [media('1', 'x'), media('2', 'x')];
    const listed = mediaReducer(summarized, { type: 'mediaListed', mediaLibrary: library });
    expect(viewedLibrary(listed).mediaLibrary).toBe(library);
    const dropped = mediaReducer(listed, { type: 'mediaLibraryDropped' });
    expect(dropped).toMatchObject({ mediaLibrary: [], listed: false, summary });
  });
});

describe('media state', () => {
  const photo = { ...media('leg.png', 'build-assembly', 'Left leg'), file_name: 'leg.png' };
  const clip = { ...media('gait.webm', 'build-assembly'), media_type: 'video' };

  it('a reload renews a selected media item that is still there and keeps one that is gone', () => {
    const old = media('/m/a', 'x');
    const renewed = { ...old, caption: 'new' };
    let state = mediaReducer(initialMediaState, { type: 'mediaCategoryOpened', category: 'x', items: [old] });
    state = mediaReducer(state, { type: 'mediaListed', mediaLibrary: [renewed] });
    expect(state.selectedMediaItem).toBe(renewed);
    state = mediaReducer(state, { type: 'mediaListed', mediaLibrary: [] });
    expect(state.selectedMediaItem).toBe(renewed);
  });

  it('the details draft resets when the selection changes, also to a new record of the same file after a reload', () => {
    let state = mediaReducer(initialMediaState, { type: 'mediaCategoryOpened', category: 'x', items: [photo, clip] });
    expect(state.mediaMetadataDraft).toEqual({ display_name: 'leg.png', caption: 'Left leg' });
    state = mediaReducer(state, { type: 'mediaDetailsEditingToggled' });
    state = mediaReducer(state, { type: 'mediaMetadataDraftChanged', changes: { caption: 'unsaved' } });
    const renewed = { ...photo, display_name: 'Host name' };
    state = mediaReducer(state, { type: 'mediaListed', mediaLibrary: [renewed, clip] });
    expect(state).toMatchObject({ mediaDetailsEditing: false, mediaMetadataDraft: { display_name: 'Host name', caption: 'Left leg' } });
    state = mediaReducer(state, { type: 'mediaDetailsEditingToggled' });
    state = mediaReducer(state, { type: 'mediaItemSelected', item: clip });
    expect(state).toMatchObject({ mediaDetailsEditing: false, mediaMetadataDraft: { display_name: 'gait.webm', caption: '' } });
  });

  it('a saved detail reaches the library and the selection', () => {
    const state = mediaReducer(
      { ...initialMediaState, mediaLibrary: [photo, clip], selectedMediaItem: photo },
      { type: 'mediaDetailsSaved', path: photo.path, details: { display_name: 'Leg', caption: 'c' } },
    );
    for (const copy of [state.mediaLibrary[0], state.selectedMediaItem]) expect(copy).toMatchObject({ display_name: 'Leg', caption: 'c' });
    expect(state.mediaLibrary[1]).toBe(clip);
  });
});
