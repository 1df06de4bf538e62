/*
 * Passes profile requests through one shared object's signal to its listeners.
 */
#include "profile_requests.h"

ProfileRequests& ProfileRequests::instance()
{
    static ProfileRequests requests;
    return requests;
}

void ProfileRequests::open(const StudentProfile::StudentKey& key)
{
    emit instance().openRequested(key);
}
