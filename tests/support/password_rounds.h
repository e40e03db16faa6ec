#pragma once

namespace shelvora::testing {

// Test processes hash new passwords with few rounds (set as a test executable loads): their
// accounts are thrown away, and the product's 120,000 rounds cost about 60 ms of CPU each. Tests of
// the hash itself or of what a migration stores take the product's rounds for their scope with this.
class ProductPasswordRounds {
public:
    ProductPasswordRounds();
    ~ProductPasswordRounds();
    ProductPasswordRounds(const ProductPasswordRounds&) = delete;
    ProductPasswordRounds& operator=(const ProductPasswordRounds&) = delete;

private:
    int _previous;
};

}  // namespace shelvora::testing
