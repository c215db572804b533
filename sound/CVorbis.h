// The codec holder: registers our Ogg Vorbis decoder for the WAVE formats that carry Vorbis,
// from the start-up to the shutdown.
#pragma once

class CVorbis {
public:
    CVorbis() = default;
    ~CVorbis() { Release(); }
    CVorbis(const CVorbis&) = delete;
    CVorbis& operator=(const CVorbis&) = delete;

    // The name is the codec module the program used to load; our decoder is built in, so only
    // a working decoder counts: true when a test stream decodes, and only then registered.
    bool Load(const char* libraryName);
    void Release();
    bool IsLoaded() const { return loaded_; }

private:
    bool loaded_ = false;
};
