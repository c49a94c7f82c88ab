// Links ovra_test_registration without using it: its creator must be registered by loading alone.
#include <ovra/base/Logger.h>
#include <ovra/base/UniqueName.h>
#include <ovra/model/ComponentCreator.h>
#include <ovra/model/Model.h>
#include <ovra/model/ModelLink.h>
#include <ovra/model/ModelManager.h>

#include "Probe.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ovra {
namespace model {
namespace {

using test::LogCapture;
using test::LogLine;

// The type id stands before the colon in the creation string and the parameters after it; the
// component that ProbeCreator adds under the context's name is then found by the tag p.
TEST(RegistrationAtLoad, CreatorOfALinkedLibraryIsRegistered) {
    EXPECT_TRUE(ComponentCreator::getRegistry().isRegistered("test.registration/probe"));
    ModelManager manager;
    const auto model = manager.createModel("m", "test.registration/probe:name=p");
    ASSERT_TRUE(model);
    EXPECT_NE(model->getComponentByTag("p"), nullptr);
}

// The guard works per registered type, not per id: ProbeCreator was offered again under
// probe-again, and that id must stay absent. ProbeLink numbers its ids by call, so #2 would exist
// only if Register() had run twice.
TEST(RegistrationAtLoad, EachRegistrationRunsOnce) {
    EXPECT_FALSE(ComponentCreator::getRegistry().isRegistered("test.registration/probe-again"));
    EXPECT_TRUE(ModelLink::getRegistry().isRegistered("test.registration.link#1"));
    EXPECT_FALSE(ModelLink::getRegistry().isRegistered("test.registration.link#2"));
}

TEST(RegistrationAtLoad, TheModelLibrarysOwnRegistrationsAreVisibleHere) {
    EXPECT_TRUE(ModelLink::getRegistry().isRegistered("ovra.movable"));
    EXPECT_TRUE(ModelLink::getRegistry().isRegistered("ovra.movable_world"));
}

TEST(OnePerProcess, RegistriesAndLoggerAreTheSameObjectsInEveryLibrary) {
    EXPECT_EQ(test::probe::logger(), &logging::logger::instance());
    EXPECT_EQ(test::probe::componentCreatorRegistry(), &ComponentCreator::getRegistry());
    EXPECT_EQ(test::probe::linkRegistry(), &ModelLink::getRegistry());
    // Rules out the equalities above holding merely because both functions return the same
    // address.
    EXPECT_NE(test::probe::componentCreatorRegistry(), test::probe::linkRegistry());
    EXPECT_TRUE(test::probe::seesComponentCreator("test.registration/probe"));
}

TEST(OnePerProcess, LinesOfEveryLibraryReachASinkAddedHere) {
    // Constructed before the two logging calls so that its sink is already in place when they run.
    LogCapture capture;
    test::probe::log(4, "from the probe library");
    ModelManager manager;
    manager.createModel("m", "no/such-type:name=x");  // logged inside the model library
    EXPECT_TRUE(capture.contains(4, "test.probe", "from the probe library"));
    EXPECT_TRUE(capture.contains(3, "model", "Unregistered ComponentCreator type!"));
}

// The calls alternate between this binary and the probe library, so a separate counter in each
// would be caught: both could then hand out the same first name for the prefix.
TEST(OnePerProcess, UniqueNamesNeverRepeatAcrossLibraries) {
    const std::string here = uniqueName::create("shared_", "");
    const std::string there = test::probe::makeUniqueName("shared_");
    const std::string hereAgain = uniqueName::create("shared_", "");
    EXPECT_NE(here, there);
    EXPECT_NE(there, hereAgain);
    EXPECT_NE(here, hereAgain);
}

}  // namespace
}  // namespace model
}  // namespace ovra
